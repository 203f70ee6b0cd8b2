/*
 * Checks request signing against the published OAuth examples, from the sorted parameter text
 * through the base string to the HMAC. Each step takes the text of the one before, so a wrong
 * order or escape in normalizedParameters changes the signature too. The parameters go in decoded,
 * and the code does the encoding.
 */
#include <gtest/gtest.h>

#include "testserver/OAuth1Signature.h"

using namespace velora::testserver;

namespace {

// Deliberately unsorted, as "size" stands second here but last in the base string. Two tests share
// the list and work on copies when they add to it.
const FormText::Pairs kPhotosParameters = {
    {"file", "vacation.jpg"},          {"size", "original"},
    {"oauth_consumer_key", "dpx95u4j0o4d8s18"}, {"oauth_token", "nnpp935s01sl7vtp"},
    {"oauth_signature_method", "HMAC-SHA1"},    {"oauth_timestamp", "1191242096"},
    {"oauth_nonce", "kllo9940pd9333jh"},        {"oauth_version", "1.0"}};

}  // namespace

// OAuth Core 1.0, Appendix A.5.1 and A.5.2.
TEST(OAuth1SignatureTest, AppendixAPhotosRequest) {
    const std::string base = OAuth1Signature::baseString("GET", "http://photos.example.net/photos", kPhotosParameters);
    // The parameter text is encoded a second time as a whole, so its "=" and "&" appear as "%3D"
    // and "%26", while the "&" between method, address and parameters stays plain.
    EXPECT_EQ(base,
              "GET&http%3A%2F%2Fphotos.example.net%2Fphotos&file%3Dvacation.jpg%26oauth_consumer_key%3Ddpx95u4j0o4d8s18"
              "%26oauth_nonce%3Dkllo9940pd9333jh%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1191242096"
              "%26oauth_token%3Dnnpp935s01sl7vtp%26oauth_version%3D1.0%26size%3Doriginal");
    EXPECT_EQ(OAuth1Signature::hmacSha1(base, "kd94hf93k423kf44", "pfsferu6ol9j7j98"), "tR3+Ty81lMeYAr/Fid0kMTYa/WM=");
}

// RFC 5849, section 3.4.1.3.2, from the decoded parameters of section 3.4.1.1.
TEST(OAuth1SignatureTest, Rfc5849NormalizedParameters) {
    const FormText::Pairs parameters = {{"b5", "=%3D"},
                                        {"a3", "a"},
                                        {"c@", ""},
                                        {"a2", "r b"},
                                        {"oauth_consumer_key", "9djdj82h48djs9d2"},
                                        {"oauth_token", "kkg2d1bg8f75shh5"},
                                        {"oauth_signature_method", "HMAC-SHA1"},
                                        {"oauth_timestamp", "137131201"},
                                        {"oauth_nonce", "7d8f3e4a"},
                                        {"c2", ""},
                                        {"a3", "2 q"},
                                        {"oauth_signature", "left out"}};
    // Sorting uses the encoded names, so "c%40" comes before "c2" because "%" is below "2",
    // although a plain "@" would sort after it. The two "a3" pairs are ordered by value, "2%20q"
    // before "a". The signature itself is left out, as it cannot be part of what it signs.
    EXPECT_EQ(OAuth1Signature::normalizedParameters(parameters),
              "a2=r%20b&a3=2%20q&a3=a&b5=%3D%253D&c%40=&c2=&oauth_consumer_key=9djdj82h48djs9d2&oauth_nonce=7d8f3e4a"
              "&oauth_signature_method=HMAC-SHA1&oauth_timestamp=137131201&oauth_token=kkg2d1bg8f75shh5");
}

// The share kit sends "oauth_callback" alone and again inside its signed text.
TEST(OAuth1SignatureTest, AnIdenticalRepeatedPairCountsOnce) {
    FormText::Pairs twice = kPhotosParameters;
    twice.emplace_back("file", "vacation.jpg");
    EXPECT_EQ(OAuth1Signature::normalizedParameters(twice), OAuth1Signature::normalizedParameters(kPhotosParameters));
    // With another value the pair is kept, so repeats are dropped on name and value together, not
    // on the name alone.
    FormText::Pairs differing = kPhotosParameters;
    differing.emplace_back("file", "other.jpg");
    EXPECT_NE(OAuth1Signature::normalizedParameters(differing),
              OAuth1Signature::normalizedParameters(kPhotosParameters));
}
