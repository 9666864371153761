// What documents the flags stays with the parser: --help, the manual page and the bash
// completion each name every flag that ParseCommandLine accepts, and nothing else is offered.
#include "CliOptions.h"
#include "ProcessRunner.h"
#include "RunFixture.h"
#include "Summary.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

using ::testing::HasSubstr;

namespace larchway::test {
namespace {

const std::string kManPage = std::string(LARCHWAY_CLI_SOURCE_DIR) + "/larchway-cli.1";
const std::string kChineseManPage = std::string(LARCHWAY_CLI_SOURCE_DIR) + "/larchway-cli.zh.1";
const std::string kCompletion = std::string(LARCHWAY_CLI_SOURCE_DIR) + "/larchway-cli.bash";

bool IsFlagCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '?';
}

/// A manual page's source with the roff escapes that flags carry taken out: "\-" becomes
/// "-", font changes go.
std::string ManPageText(const std::string& path = kManPage)
{
    std::string text = ReadFile(path);
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '-') {
            plain += '-';
            ++i;
        } else if (text[i] == '\\' && i + 2 < text.size() && text[i + 1] == 'f') {
            i += 2;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

/// What the completion script offers for the words typed so far (the last one is being
/// completed), through bash itself with the script sourced.
std::vector<std::string> Completions(const std::vector<std::string>& words,
                                     const std::string& folder = ".")
{
    // The words reach bash as its own arguments, never inside the script text.
    const std::string script =
        "cd \"$1\" || exit 9; shift; source \"$1\" || exit 9; shift; "
        "function=$(complete -p larchway-cli | sed -E 's/.*-F ([^ ]+).*/\\1/'); "
        "COMP_WORDS=(larchway-cli \"$@\"); COMP_CWORD=$#; \"$function\"; "
        "printf '%s\\n' \"${COMPREPLY[@]}\"";
    std::vector<std::string> argv = {"bash", "-c", script, "bash", folder, kCompletion};
    argv.insert(argv.end(), words.begin(), words.end());
    const ProcessResult result = RunProcess(argv);
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<std::string> offered;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            offered.push_back(line);
    std::sort(offered.begin(), offered.end());
    return offered;
}

/// The flags that a manual page describes: those on the tag line of a ".TP" entry.
std::set<std::string> ManPageEntries(const std::string& path = kManPage)
{
    std::set<std::string> flags;
    std::istringstream lines(ManPageText(path));
    bool tagLine = false;
    for (std::string line; std::getline(lines, line);) {
        if (tagLine) {
            std::istringstream words(line);
            for (std::string word; words >> word;) {
                word.erase(std::remove_if(word.begin(), word.end(),
                                          [](char c) { return !IsFlagCharacter(c); }),
                           word.end());
                if (word.size() > 1 && word[0] == '-')
                    flags.insert(word);
            }
        }
        tagLine = line == ".TP";
    }
    return flags;
}

std::vector<std::string> SortedFlags()
{
    std::vector<std::string> flags = cli::AcceptedFlags();
    std::sort(flags.begin(), flags.end());
    return flags;
}

TEST(Documentation, AcceptedFlagsAreTheParsersOwn)
{
    const std::vector<std::string> flags = SortedFlags();
    ASSERT_GT(flags.size(), 30u);
    for (const std::string& flag : flags) {
        // Each listed flag is known to the parser (with a value where it wants one; some flags
        // only go with others), an unlisted one is not.
        const auto known = [](const std::vector<std::string>& arguments) {
            const cli::ParseResult parsed = cli::ParseCommandLine(arguments);
            return parsed.Ok() || parsed.Error().rfind("未知的选项", 0) != 0;
        };
        EXPECT_TRUE(known({flag}) || known({flag, "1"})) << flag;
    }
    EXPECT_FALSE(cli::ParseCommandLine({"--source-password", "x"}).Ok());
    EXPECT_TRUE(std::binary_search(flags.begin(), flags.end(), "--summary-json"));
}

TEST(Documentation, HelpFitsEightyColumnsAndNamesEveryFlag)
{
    const std::string help = cli::HelpText();
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(cli::DisplayWidth(line), 80u) << line;
    // An entry is a line that starts with the flag ("  -h, --help" names two).
    std::set<std::string> entries;
    std::istringstream entryLines(help);
    for (std::string line; std::getline(entryLines, line);) {
        std::istringstream words(line);
        for (std::string word; words >> word && word[0] == '-';) {
            if (word.back() == ',')
                word.pop_back();
            entries.insert(word);
        }
    }
    const std::vector<std::string> flags = SortedFlags();
    for (const std::string& flag : flags)
        EXPECT_TRUE(entries.count(flag)) << flag << " has no entry in --help";
    // ...and no entry names a flag the parser does not have (one taken out, say); a line
    // that goes on with a flag in its text is no entry.
    for (const std::string& entry : entries) {
        const bool entryLine = std::all_of(entry.begin(), entry.end(), IsFlagCharacter);
        EXPECT_TRUE(!entryLine || std::binary_search(flags.begin(), flags.end(), entry))
            << entry << " in --help is not a flag";
    }
    EXPECT_THAT(help, HasSubstr("~/.my.cnf")) << "no word on implicit option files";
}

TEST(Documentation, ManualPageNamesEveryFlagAndLintsClean)
{
    ASSERT_FALSE(ManPageText().empty()) << kManPage;
    const std::set<std::string> entries = ManPageEntries();
    const std::vector<std::string> flags = SortedFlags();
    for (const std::string& flag : flags)
        EXPECT_TRUE(entries.count(flag)) << flag << " has no entry in " << kManPage;
    // The Chinese page describes the common flags only, but each one it names is a flag.
    ASSERT_FALSE(ManPageText(kChineseManPage).empty()) << kChineseManPage;
    for (const std::string& path : {kManPage, kChineseManPage})
        for (const std::string& entry : ManPageEntries(path))
            EXPECT_TRUE(std::binary_search(flags.begin(), flags.end(), entry))
                << entry << " in " << path << " is not a flag";

    for (const std::string& path : {kManPage, kChineseManPage}) {
        if (ProgramInPath("mandoc")) {
            const ProcessResult lint = RunProcess({"mandoc", "-T", "lint", "-W", "warning", path});
            EXPECT_EQ(lint.status, 0) << lint.out << lint.err;
            EXPECT_EQ(lint.out + lint.err, "");
        }
        if (ProgramInPath("man")) {
            const ProcessResult formatted =
                RunProcess({"man", "--warnings", "-E", "UTF-8", "-l", path});
            EXPECT_EQ(formatted.status, 0) << formatted.err;
            EXPECT_EQ(formatted.err, "") << path;
            EXPECT_THAT(formatted.out, HasSubstr("larchway-cli"));
        }
    }
    if (!ProgramInPath("mandoc") && !ProgramInPath("man"))
        GTEST_SKIP() << "neither mandoc nor man is installed; the page was not formatted";
}

TEST(Documentation, CompletionOffersExactlyTheAcceptedFlags)
{
    if (!ProgramInPath("bash"))
        GTEST_SKIP() << "bash is not installed";
    EXPECT_EQ(Completions({""}), SortedFlags());
    EXPECT_EQ(Completions({"--yes", "--source-ss"}),
              (std::vector<std::string>{"--source-ssl", "--source-ssl-ca"}));
    // A value is not a flag: after a host nothing is offered, after a file flag the files.
    EXPECT_EQ(Completions({"--source-host", ""}), std::vector<std::string>{});

    const std::string folder = MakeTemporaryFolder("completion");
    WriteTextFile(folder + "/blog.cnf", "[client]\n");
    WriteTextFile(folder + "/other.txt", "");
    EXPECT_EQ(Completions({"--source-defaults-file", "b"}, folder),
              std::vector<std::string>{"blog.cnf"});
    EXPECT_EQ(Completions({"--summary-json", "=", "o"}, folder),
              std::vector<std::string>{"other.txt"});
    // The flags for both sides: a socket is a file, a host or a user the operator's own.
    EXPECT_EQ(Completions({"-S", "b"}, folder), std::vector<std::string>{"blog.cnf"});
    EXPECT_EQ(Completions({"-h", ""}, folder), std::vector<std::string>{});
    // "-?" is offered as it is, not as the files it would match as a pattern.
    WriteTextFile(folder + "/-x", "");
    EXPECT_EQ(Completions({"-?"}, folder), std::vector<std::string>{"-?"});
    RemoveFolder(folder);
}

TEST(Documentation, InstallPutsTheManualPageAndTheCompletionInPlace)
{
    const std::string prefix = MakeTemporaryFolder("install");
    const ProcessResult install =
        RunProcess({LARCHWAY_CMAKE_COMMAND, "--install", LARCHWAY_BUILD_DIR, "--prefix", prefix});
    ASSERT_EQ(install.status, 0) << install.out << install.err;
    EXPECT_EQ(ReadFile(prefix + "/share/man/man1/larchway-cli.1"), ReadFile(kManPage));
    EXPECT_EQ(ReadFile(prefix + "/share/bash-completion/completions/larchway-cli"),
              ReadFile(kCompletion));
    EXPECT_TRUE(FileExists(prefix + "/bin/larchway-cli"));
    RemoveFolder(prefix);
}

} // namespace
} // namespace larchway::test
