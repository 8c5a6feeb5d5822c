/*
 * Checks the program's command-line handling in two ways. First it starts the built program with
 * no environment and reads its exit code and output. Then it calls handleCommandLine in-process,
 * with memory streams for its output. Help and version must answer without a display, and unknown
 * arguments give the usage and exit code 2. Qt's own options must pass through as std::nullopt
 * with nothing written.
 */
#include "app/CommandLine.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Answer {
    // Stays -1 when the program did not finish in time or did not exit normally, so a hang or
    // crash never reads as success.
    int exitCode = -1;
    QString out;
    QString err;
};

// The built program with the arguments, in an empty environment: no
// DISPLAY, no QT_QPA_PLATFORM, no XDG_RUNTIME_DIR.
Answer runProgram(const QStringList& arguments)
{
    QProcess program;
    // An empty QProcessEnvironment gives the child no variables at all, so help and version must
    // work with no display or runtime folder to lean on.
    program.setProcessEnvironment(QProcessEnvironment());
    program.start(QStringLiteral(DATACARD_RUN_DIR "/datacard"), arguments);
    Answer answer;
    // On timeout the child is killed and given up to 5 more seconds to go, and the Answer comes
    // back with -1 and empty texts.
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(5000);
        return answer;
    }
    answer.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    answer.out = QString::fromUtf8(program.readAllStandardOutput());
    answer.err = QString::fromUtf8(program.readAllStandardError());
    return answer;
}

TEST(CommandLine, HelpAndVersionAnswerOnTheTerminalWithoutADisplay)
{
    for (const char* help : {"--help", "-h"}) {
        const Answer a = runProgram({help});
        EXPECT_EQ(a.exitCode, 0) << help << ": " << a.err.toStdString();
        EXPECT_TRUE(a.out.startsWith("Usage: datacard")) << a.out.toStdString();
        EXPECT_TRUE(a.out.contains("DATACARD_AT_TRACE")) << a.out.toStdString();
        EXPECT_TRUE(a.err.isEmpty()) << a.err.toStdString();
    }
    for (const char* version : {"--version", "-v"}) {
        const Answer a = runProgram({version});
        EXPECT_EQ(a.exitCode, 0) << version << ": " << a.err.toStdString();
        // An exact match: nothing but "datacard", the version and one newline.
        EXPECT_EQ(a.out.toStdString(), "datacard " DATACARD_VERSION "\n");
        EXPECT_TRUE(a.err.isEmpty()) << a.err.toStdString();
    }
}

TEST(CommandLine, AnUnknownOptionGivesTheUsageAndExitCodeTwo)
{
    // Covers a bare file name, a value glued to --help, and -platform with no value after it,
    // which is not passed on to Qt.
    const std::vector<QStringList> mistakes = {{"--bogus"}, {"-x"}, {"some-file"}, {"--help=no"}, {"-platform"}};
    for (const QStringList& arguments : mistakes) {
        const Answer a = runProgram(arguments);
        EXPECT_EQ(a.exitCode, 2) << arguments.join(' ').toStdString() << ": " << a.err.toStdString();
        // The error must name the offending argument, here always the first.
        EXPECT_TRUE(a.err.contains(arguments.front())) << a.err.toStdString();
        EXPECT_TRUE(a.err.contains("Usage: datacard")) << a.err.toStdString();
        EXPECT_TRUE(a.out.isEmpty()) << a.out.toStdString();
    }
}

// handleCommandLine on the given arguments; what it wrote to out and err.
std::optional<int> handled(std::vector<std::string> args, std::string* out = nullptr, std::string* err = nullptr)
{
    // handleCommandLine gets a real argv, so the program name goes in as argv[0].
    args.insert(args.begin(), "datacard");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    char* outText = nullptr;
    char* errText = nullptr;
    std::size_t outSize = 0, errSize = 0;
    // POSIX open_memstream writes into a malloc'd buffer whose pointer and size hold their final
    // values only after fclose, so both streams are closed before the texts are copied, and the
    // buffers are then freed.
    std::FILE* outFile = open_memstream(&outText, &outSize);
    std::FILE* errFile = open_memstream(&errText, &errSize);
    const std::optional<int> code = handleCommandLine(static_cast<int>(argv.size()), argv.data(), outFile, errFile);
    std::fclose(outFile);
    std::fclose(errFile);
    if (out)
        *out = std::string(outText, outSize);
    if (err)
        *err = std::string(errText, errSize);
    std::free(outText);
    std::free(errText);
    return code;
}

TEST(CommandLine, QtsOwnOptionsAreLeftToQt)
{
    const std::vector<std::vector<std::string>> forQt = {
        {},
        {"-platform", "offscreen"},
        {"--platform", "offscreen"},
        {"-style=fusion"},
        {"-reverse", "-qwindowtitle", "Card"},
        {"-session", "1234_5678"},
    };
    for (const auto& args : forQt) {
        std::string out, err;
        // std::nullopt means the arguments are left for Qt, and nothing may be printed for them.
        EXPECT_EQ(handled(args, &out, &err), std::nullopt) << ::testing::PrintToString(args);
        EXPECT_TRUE(out.empty() && err.empty()) << out << err;
    }
    // The value after a Qt option is skipped as well, so the later --version still answers 0 and
    // --nonsense after "-style fusion" still gives 2.
    EXPECT_EQ(handled({"-platform", "offscreen", "--version"}), 0);
    EXPECT_EQ(handled({"-style", "fusion", "--nonsense"}), 2);
    EXPECT_EQ(std::string(programVersion()), DATACARD_VERSION);
}

} // namespace
