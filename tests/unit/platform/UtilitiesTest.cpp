// The small platform utilities: the stopwatch, the tokenizer, directory creation and the
// critical section with its guard.
#include "quillet/platform/base/internal/BrimFmDir.h"
#include "quillet/platform/base/internal/BrimThread.h"
#include "quillet/platform/base/internal/BrimUtStrTok.h"
#include "quillet/platform/base/BrimUtTimer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Checks the helpers against real effects: the stopwatch against sleeps, directory creation
// against the temporary directory, and the lock against competing threads. Timing checks use
// bounds that scheduling delays are unlikely to upset: a sleep lasts at least as long as asked, so
// running time has a lower limit only. Once stopped, one microsecond reading is the base from
// which the coarser units must follow by whole division, so 20413 microseconds would read as 20
// milliseconds and 0 seconds.
TEST(BrimUtTimerTest, MeasuresWhileRunningAndFreezesAtStop) {
    BrimUtTimer timer;
    EXPECT_FALSE(timer.isRunning());
    EXPECT_EQ(timer.getElapsed(BrimUtTimer::brimTimerMicroseconds), 0);
    timer.start();
    EXPECT_TRUE(timer.isRunning());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(timer.getElapsed(BrimUtTimer::brimTimerMilliseconds), 20);
    timer.stop();
    EXPECT_FALSE(timer.isRunning());
    const long frozen = timer.getElapsed(BrimUtTimer::brimTimerMicroseconds);
    EXPECT_GE(frozen, 20000);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(timer.getElapsed(BrimUtTimer::brimTimerMicroseconds), frozen);
    EXPECT_EQ(timer.getElapsed(BrimUtTimer::brimTimerMilliseconds), frozen / 1000);
    EXPECT_EQ(timer.getElapsed(BrimUtTimer::brimTimerSeconds), frozen / 1000000);
    timer.reset();
    EXPECT_FALSE(timer.isRunning());
    EXPECT_EQ(timer.getElapsed(BrimUtTimer::brimTimerMicroseconds), 0);
}

// If the second start resumed the first run, the reading would include the whole sleep and reach
// at least 100 milliseconds. Only the gap between that start and the stop may count.
TEST(BrimUtTimerTest, StartBeginsFromZero) {
    BrimUtTimer timer;
    timer.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    timer.start();  // a restart while running, as after a failed request
    timer.stop();
    EXPECT_LT(timer.getElapsed(BrimUtTimer::brimTimerMilliseconds), 100);
}

// Drains a tokenizer in the order callers use, asking hasMoreTokens before each nextToken. The
// extra call afterwards checks that reading past the end gives an empty string, for null and empty
// texts as well.
std::vector<std::string> tokens(const char* psText, const char* psDelimiters) {
    BrimUtStrTok tokenizer(psText, psDelimiters);
    std::vector<std::string> result;
    while (tokenizer.hasMoreTokens()) {
        result.push_back(tokenizer.nextToken());
    }
    EXPECT_EQ(tokenizer.nextToken(), "");
    return result;
}

// Delimiters form a set of characters, so ":/" splits at either one. Runs of them count as one
// break and those at the ends yield no empty tokens: "a,b,,c" gives three. With no delimiters, the
// whole text is a single token.
TEST(BrimUtStrTokTest, SplitsLikeStrtok) {
    using V = std::vector<std::string>;
    EXPECT_EQ(tokens("host:8080/path", ":/"), (V{"host", "8080", "path"}));
    EXPECT_EQ(tokens("a,b,,c", ","), (V{"a", "b", "c"}));
    EXPECT_EQ(tokens(",,a,,", ","), (V{"a"}));
    EXPECT_EQ(tokens("a b\tc", " \t"), (V{"a", "b", "c"}));
    EXPECT_EQ(tokens("abc", ""), (V{"abc"}));
    EXPECT_EQ(tokens("abc", nullptr), (V{"abc"}));
    EXPECT_EQ(tokens(",,,", ","), V{});
    EXPECT_EQ(tokens("", ","), V{});
    EXPECT_EQ(tokens(nullptr, ","), V{});
}

// The calls alternate so that a position shared between objects, as in std::strtok, would make the
// first tokenizer continue in the second one's text.
TEST(BrimUtStrTokTest, TokenizersAreIndependent) {
    BrimUtStrTok first("a b", " ");
    BrimUtStrTok second("x,y", ",");
    EXPECT_EQ(first.nextToken(), "a");
    EXPECT_EQ(second.nextToken(), "x");
    EXPECT_EQ(first.nextToken(), "b");
    EXPECT_EQ(second.nextToken(), "y");
}

// Gives each test a root path of its own that does not exist when the body starts, so createDir
// has to make it too. Removing an absent path is no error, so both hooks work whether or not the
// test created anything.
class BrimFmDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_sRoot = std::filesystem::temp_directory_path() /
                  ("quillet-fmdir-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::remove_all(m_sRoot);
    }
    void TearDown() override { std::filesystem::remove_all(m_sRoot); }

    std::filesystem::path m_sRoot;
};

TEST_F(BrimFmDirTest, CreatesMissingParentsAndAcceptsExisting) {
    const std::filesystem::path nested = m_sRoot / "logs" / "request-1";
    EXPECT_EQ(BrimFmDir::createDir(nested.c_str()), 1);
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    // A directory already there counts as success, so callers can ask again without checking
    // first.
    EXPECT_EQ(BrimFmDir::createDir(nested.c_str()), 1);
}

TEST_F(BrimFmDirTest, FailuresAnswerZero) {
    // The stream does not create parent directories. Without this step there would be no plain
    // file, and the path could be made as a directory.
    std::filesystem::create_directories(m_sRoot);
    const std::filesystem::path file = m_sRoot / "plain-file";
    std::ofstream(file) << "x";
    EXPECT_EQ(BrimFmDir::createDir(file.c_str()), 0);
    EXPECT_EQ(BrimFmDir::createDir((file / "below").c_str()), 0);
    EXPECT_EQ(BrimFmDir::createDir(""), 0);
    EXPECT_EQ(BrimFmDir::createDir(nullptr), 0);
}

TEST(BrimThreadTest, GuardSerialisesAndReleasesOnException) {
    BrimThreadCriticalSection section;
    // A plain long: without the lock, two threads could read the same value and lose an increment,
    // leaving less than 200000.
    long counter = 0;
    auto work = [&] {
        for (int i = 0; i < 100000; ++i) {
            BrimThreadGuard guard(section);
            ++counter;
        }
    };
    std::thread a(work);
    std::thread b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 200000);

    EXPECT_THROW(
        {
            BrimThreadGuard guard(section);
            throw std::runtime_error("leaves the scope");
        },
        std::runtime_error);
    // The check runs on a second thread because a lock that its holder may enter again would hide
    // a guard left locked on the first.
    std::thread other([&] {
        BrimThreadGuard guard(section);  // would block for ever had the guard kept the lock
        ++counter;
    });
    other.join();
    EXPECT_EQ(counter, 200001);
}

}  // namespace
