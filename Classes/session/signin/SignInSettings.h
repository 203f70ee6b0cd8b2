#pragma once

#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// The values the sign-in chain sends that are the application's own, kept in
// one place rather than in the chain's logic, and the server set it signs in
// against. The application id and the open-account password are read from
// outside the program: each from its environment variable when set, else
// from the settings file kFileName in the data folder's preferences (a
// property list with the keys below), else the built-in value. The shared
// settings read them at their first use; a deployment or a test may replace
// any value before a LoginRequest is created. Main thread only.
class SignInSettings {
public:
    static constexpr const char* kApplicationId = "5e8a1c3f7d20b4e69a0c2f4e6b8d1a3c";
    static constexpr const char* kOpenAccountPassword = "482615";
    static constexpr const char* kSmsRequestValue = "qwhzk";
    // Where the remembered password lives in the keychain.
    static constexpr const char* kKeychainService = "velora.rememberedPassword";
    static constexpr const char* kSmsServiceNumber = "10612000";
    // Registration and recovery happen outside the application: on the
    // messaging product's web pages (both over https, as they take
    // passwords) or by a text message to customer service.
    static constexpr const char* kWebRegisterAddress = "https://im.kelvara.example/account/registervl/";
    static constexpr const char* kWebRecoveryAddress = "https://account.kelvara.example/password/find/";
    static constexpr const char* kCustomerServiceNumber = "10612100";

    static constexpr const char* kFileName = "SignInSettings.plist";
    static constexpr const char* kApplicationIdKey = "ApplicationId";
    static constexpr const char* kOpenAccountPasswordKey = "OpenAccountPassword";
    static constexpr const char* kApplicationIdVariable = "VELORA_APPLICATION_ID";
    static constexpr const char* kOpenAccountPasswordVariable = "VELORA_OPEN_ACCOUNT_PASSWORD";

    static SignInSettings& shared();
    // The built-in values with what the environment and the settings file
    // give instead. A settings file that cannot be read is reported on the
    // console and the other sources stand.
    static SignInSettings configured();

    std::string applicationId = kApplicationId;
    std::string openAccountPassword = kOpenAccountPassword;
    std::string smsRequestValue = kSmsRequestValue;
    std::string keychainService = kKeychainService;
    std::string smsServiceNumber = kSmsServiceNumber;
    std::string webRegisterAddress = kWebRegisterAddress;
    std::string webRecoveryAddress = kWebRecoveryAddress;
    std::string customerServiceNumber = kCustomerServiceNumber;
    // False signs in against the loopback server set, true against the release set.
    bool releaseServerSet = false;

    // The apps page's offers of the maker's: two applications on the store
    // (their pages are the store's, VersionCheckSettings) and two web sites.
    static constexpr const char* kMicroblogAppStoreId = "560000101";
    static constexpr const char* kNotesAppStoreId = "560000102";
    static constexpr const char* kMusicSiteAddress = "https://music.kelvara.example/";
    static constexpr const char* kPaymentSiteAddress = "https://pay.kelvara.example/";
    std::string microblogAppStoreId = kMicroblogAppStoreId;
    std::string notesAppStoreId = kNotesAppStoreId;
    std::string musicSiteAddress = kMusicSiteAddress;
    std::string paymentSiteAddress = kPaymentSiteAddress;
};

}  // namespace velora::app
