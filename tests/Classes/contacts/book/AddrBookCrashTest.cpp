/*
 * Kills a process in the middle of a write-back and checks that the saved book holds no
 * half-written person. One test kills at a fixed progress report, so the outcome is exact; the
 * other kills at no fixed point, so only the shape of what is left can be checked. Both build
 * their replies with the same helper and pass the saved people through the same check, so the
 * values in the two must be changed together.
 */
#include "Classes/contacts/book/AddrBook.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include "support/app/AddrBookRecorder.h"
#include "support/app/DeviceBookFixture.h"
#include "support/system/KilledWriter.h"

namespace velora::app {
namespace {

using namespace std::chrono_literals;

// The groups argument goes into each record as it is, so it must be empty or whole lines ending in
// a newline. Two values have to be taken apart on the way in: 138\/139 must become two mobile
// numbers, and =0A in the note a line break.
std::string downloadReply(const std::string& prefix, int count, const std::string& groups) {
    std::string records;
    for (int i = 0; i < count; ++i) {
        records += "A:0:" + std::to_string(i + 1) + "\nBEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8:;;;" + prefix +
                   std::to_string(i) +
                   ";;;\nTEL;CELL:138\\/139\nEMAIL;HOME:a@b\nNOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:a=0Ab\n" +
                   groups + "END:VCARD\n";
    }
    return "BEGIN:INFO\nresult:1\nadd:" + std::to_string(count) + "\nEND:INFO\n" + records;
}

class AddrBookCrashTest : public testsupport::DeviceBookFixture {
protected:
    // Every saved person carries every value its vCard gave; their names.
    std::vector<std::string> wholePeople(AddressBook& book) {
        std::vector<std::string> names;
        for (const RecordRef& person : book.copyArrayOfAllPeople()) {
            std::string name = textOf(*person, AB::kPersonFirstNameProperty);
            EXPECT_EQ(entriesOf(*person, AB::kPersonPhoneProperty),
                      (std::vector<std::pair<std::string, std::string>>{{AB::kPersonPhoneMobileLabel, "138"},
                                                                         {AB::kPersonPhoneMobileLabel, "139"}}))
                << name;
            EXPECT_EQ(entriesOf(*person, AB::kPersonEmailProperty).size(), 1u) << name;
            EXPECT_EQ(textOf(*person, AB::kPersonNoteProperty), "a\nb") << name;
            names.push_back(name);
        }
        return names;
    }
};

// A download killed right after its third batch save leaves the first 90
// people whole, each in its group, and nothing of the others.
TEST_F(AddrBookCrashTest, AKillAfterTheThirdBatchSaveLeavesWholePeople) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child takes a handle of its own before it writes, because an SQLite connection must
        // not be carried across a fork.
        addrBook.allocNewAddressRef();
        auto killer = std::make_shared<testsupport::AddrBookRecorder>();
        killer->onItem = [&](long done) {
            // With batches of 30, the report for 120 comes before the fourth save, so 90 people
            // are on disk at this moment, not 120.
            if (done == 120) ::raise(SIGKILL);
        };
        addrBook.setDelegate(killer);
        addrBook.writeAddressBook(downloadReply("P", 200, "X-GID:Friends\n"));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that was never killed would leave through _exit(0) and fail here.
    ASSERT_TRUE(WIFSIGNALED(status));

    auto book = savedBook();
    std::vector<std::string> names = wholePeople(*book);
    ASSERT_EQ(names.size(), 90u);
    for (int i = 0; i < 90; ++i) EXPECT_EQ(names[static_cast<std::size_t>(i)], "P" + std::to_string(i));
    for (const RecordRef& person : book->copyArrayOfAllPeople())
        EXPECT_EQ(groupsOf(*book, person->recordID()), std::vector<std::string>{"Friends"});
}

// Killed at random moments of repeated write-backs, the book only ever holds
// whole people, named as some round wrote them.
TEST_F(AddrBookCrashTest, KillsAtRandomMomentsLeaveOnlyWholePeople) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        testsupport::KilledWriter::killWhileWriting(
            [&](int round) {
                if (round == 1) addrBook.allocNewAddressRef();
                // 70 records make two batches of 30 and a remainder, so a kill can land between
                // two saves of one round.
                addrBook.writeAddressBook(downloadReply("R" + std::to_string(round) + "-", 70, ""));
            },
            400ms);
        auto book = savedBook();
        for (const std::string& name : wholePeople(*book))
            EXPECT_TRUE(std::regex_match(name, std::regex("R[0-9]+-[0-9]+"))) << name;
    }
}

}  // namespace
}  // namespace velora::app
