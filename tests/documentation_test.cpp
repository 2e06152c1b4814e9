// The README, HACKING.md and the manual pages hold what the programs do: each
// example they show is run as a user would run it and must print what is
// shown, and the error texts and source positions they quote are the ones the
// programs give.

#include "child_process.h"
#include "system_io.h"
#include "test_files.h"
#include "test_names.h"
#include "unhandled_error_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <new>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Document {
    std::string name;  // as test names show it
    std::string text;
    bool isManualPage = false;
};

void PrintTo(const Document& document, std::ostream* out)
{
    *out << document.name;
}

std::string TestName(std::string name)
{
    std::replace_if(
        name.begin(), name.end(),
        [](char character) { return std::isalnum(static_cast<unsigned char>(character)) == 0; }, '_');
    return name;
}

// The README and HACKING.md, and every manual page as made for installing.
std::vector<Document> ShippedDocuments()
{
    std::vector<Document> documents{{.name = "README_md", .text = ReadFile(README_PATH)},
                                    {.name = "HACKING_md", .text = ReadFile(HACKING_PATH)}};
    std::vector<std::filesystem::path> pages;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(MANUAL_PAGES_DIR)) {
        if (entry.path().extension() == ".1") {
            pages.push_back(entry.path());
        }
    }
    std::sort(pages.begin(), pages.end());
    std::transform(pages.begin(), pages.end(), std::back_inserter(documents),
                   [](const std::filesystem::path& page) {
                       return Document{.name = TestName(page.lexically_relative(MANUAL_PAGES_DIR).string()),
                                       .text = ReadFile(page.string()),
                                       .isManualPage = true};
                   });
    return documents;
}

// The text's lines, without their line ends; a CR before an LF is part of the line end.
std::vector<std::string> Lines(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        lines.emplace_back(line);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// The roff escapes the pages use where they show text as it is printed; any
// other escape stays as it stands, so that a comparison shows it.
struct RoffEscape {
    std::string_view escape;
    std::string_view shownAs;
};

constexpr RoffEscape RoffEscapes[] = {
    {.escape = "\\-", .shownAs = "-"}, {.escape = "\\e", .shownAs = "\\"}, {.escape = "\\(ha", .shownAs = "^"},
    {.escape = "\\fI", .shownAs = ""}, {.escape = "\\fB", .shownAs = ""},  {.escape = "\\fR", .shownAs = ""},
    {.escape = "\\fP", .shownAs = ""},
};

std::string Unescaped(std::string_view roff)
{
    std::string text;
    while (!roff.empty()) {
        const auto* const escape =
            std::find_if(std::begin(RoffEscapes), std::end(RoffEscapes),
                         [roff](const RoffEscape& known) { return roff.starts_with(known.escape); });
        if (escape != std::end(RoffEscapes)) {
            text += escape->shownAs;
            roff.remove_prefix(escape->escape.size());
        } else {
            text += roff.front();
            roff.remove_prefix(1);
        }
    }
    return text;
}

// The document as a reader sees it: a page's escapes resolved.
std::string ShownText(const Document& document)
{
    return document.isManualPage ? Unescaped(document.text) : document.text;
}

// What the document shows verbatim, block by block: a Markdown file's fenced
// blocks, a page's blocks between .EX and .EE.
std::vector<std::vector<std::string>> Displays(const Document& document)
{
    const std::string_view opening = document.isManualPage ? ".EX" : "```";
    const std::string_view closing = document.isManualPage ? ".EE" : "```";
    std::vector<std::vector<std::string>> displays;
    bool inside = false;
    for (const std::string& line : Lines(ShownText(document))) {
        if (!inside && line.starts_with(opening)) {
            displays.emplace_back();
            inside = true;
        } else if (inside && line.starts_with(closing)) {
            inside = false;
        } else if (inside) {
            displays.back().push_back(line);
        }
    }
    return displays;
}

constexpr std::string_view Prompt = "$ ";

struct Example {
    std::string name;
    std::string command;
    std::vector<std::string> shownOutput;
};

void PrintTo(const Example& example, std::ostream* out)
{
    *out << Prompt << example.command;
}

// A display is an example when it begins with a command: the prompt and what
// a user types. The lines after each command, up to the next, are what it prints.
std::vector<Example> Examples(const Document& document)
{
    std::vector<Example> examples;
    for (const auto& display : Displays(document)) {
        if (display.empty() || !display.front().starts_with(Prompt)) {
            continue;
        }
        for (const std::string& line : display) {
            if (line.starts_with(Prompt)) {
                examples.push_back({.name = document.name + "_" + std::to_string(examples.size() + 1),
                                    .command = line.substr(Prompt.size()),
                                    .shownOutput = {}});
            } else {
                examples.back().shownOutput.push_back(line);
            }
        }
    }
    return examples;
}

std::vector<Example> EveryDocumentsExamples()
{
    std::vector<Example> examples;
    for (const Document& document : ShippedDocuments()) {
        const std::vector<Example> ofDocument = Examples(document);
        examples.insert(examples.end(), ofDocument.begin(), ofDocument.end());
    }
    return examples;
}

// What the command prints, standard output and error together as a terminal
// shows them, run by a shell with this tree's programs first on PATH.
std::vector<std::string> Printed(const std::string& command)
{
    const Descriptor noInput = OpenPath("/dev/null", O_RDONLY);
    const std::string script =
        "PATH='" PROGRAM_DIRS "':\"$PATH\" LC_ALL=C; export PATH LC_ALL; exec 2>&1; " + command;
    const ChildOutcome outcome =
        RunChild({.program = "/bin/sh", .arguments = {"-c", script}, .input = noInput.Get()});
    EXPECT_FALSE(outcome.timedOut) << command;
    return Lines(outcome.output);
}

// A page breaks a line too wide for it at a space: two shown lines joined by
// a space stand for the one line printed there.
std::vector<std::string> Rejoined(std::vector<std::string> shown, const std::vector<std::string>& printed)
{
    for (std::size_t line = 0; line + 1 < shown.size() && line < printed.size(); ++line) {
        const std::string joined = shown[line] + " " + shown[line + 1];
        if (shown[line] != printed[line] && joined == printed[line]) {
            shown[line] = joined;
            shown.erase(shown.begin() + static_cast<std::ptrdiff_t>(line) + 1);
        }
    }
    return shown;
}

class ShownExample : public testing::TestWithParam<Example> {};

TEST_P(ShownExample, PrintsWhatTheDocumentShows)
{
    const std::vector<std::string> printed = Printed(GetParam().command);
    EXPECT_EQ(Joined(Rejoined(GetParam().shownOutput, printed)), Joined(printed));
}

INSTANTIATE_TEST_SUITE_P(EveryDocument, ShownExample, testing::ValuesIn(EveryDocumentsExamples()),
                         ParamName<Example>);

// The matches point into the text, which must outlive them: no temporary.
std::vector<std::smatch> Matches(std::string&& text, const std::regex& pattern) = delete;

std::vector<std::smatch> Matches(const std::string& text, const std::regex& pattern)
{
    return {std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator()};
}

// What the documents quote of the runtime's reports and name of the packages.
const std::regex QuotedInOutError("E/A-Fehler ([0-9]+),\\s+([^`\n]*)");
const std::regex QuotedOutOfMemory("Ausnahme EOutOfMemory in (\\S+):\\s+([^`\n]*)");
const std::regex SourcePosition("[A-Za-z_]\\w*\\.cpp:[0-9]+");
const std::regex NamedPackage(PACKAGE_NAME "[-_ ]([0-9][0-9.]*[0-9])(-[0-9]+)?");

class ShippedDocument : public testing::TestWithParam<Document> {};

TEST_P(ShippedDocument, ShowsAnExample)
{
    EXPECT_FALSE(Examples(GetParam()).empty());
}

TEST_P(ShippedDocument, QuotesTheErrorTextsTheRuntimeGives)
{
    const std::string text = ShownText(GetParam());
    for (const std::smatch& quoted : Matches(text, QuotedInOutError)) {
        EXPECT_EQ(quoted[2].str(), ErrorMessage(std::stoi(quoted[1].str()))) << quoted.str();
    }
    for (const std::smatch& quoted : Matches(text, QuotedOutOfMemory)) {
        ReportBuffer buffer;
        EXPECT_EQ("Laufzeitfehler: Ausnahme EOutOfMemory in " + quoted[1].str() + ": " + quoted[2].str() + "\r\n",
                  UnhandledErrorReport(std::make_exception_ptr(std::bad_alloc()), quoted[1].str().c_str(), buffer));
    }
}

// What the examples show is what they print, as ShownExample checks.
TEST_P(ShippedDocument, NamesOnlySourcePositionsItsExamplesPrint)
{
    std::string printed;
    for (const Example& example : Examples(GetParam())) {
        printed += Joined(example.shownOutput);
    }
    const std::string text = ShownText(GetParam());
    for (const std::smatch& position : Matches(text, SourcePosition)) {
        EXPECT_TRUE(printed.find(position.str()) != std::string::npos)
            << position.str() << " is printed by no example";
    }
}

// The documents write the release's number as VERSION, so that a new release
// changes none of them. A release, package or archive named with a number, such
// as kantweg-senkweg_1.0.0-2_amd64.deb, is an example of the numbering scheme:
// of 1.0.0, whatever the release now is, with the package release it shows.
constexpr std::string_view ExampleVersion = "1.0.0";

TEST_P(ShippedDocument, NamesTheReleaseAsVersionAndNumbersOnlyInExamples)
{
    const std::string text = ShownText(GetParam());
    for (const std::smatch& named : Matches(text, NamedPackage)) {
        EXPECT_TRUE(named[1].str() == ExampleVersion && named[2].matched)
            << named.str() << ": write VERSION for the release's number, or show an example as " << ExampleVersion
            << "-N";
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedDocument, testing::ValuesIn(ShippedDocuments()), ParamName<Document>);

// The checks above look only at what their patterns find, so the documents
// together must hold something of each kind: a pattern or a wording that
// drifted apart cannot pass by finding nothing.
TEST(ShippedDocuments, HoldWhatEachCheckLooksFor)
{
    const std::vector<Document> documents = ShippedDocuments();
    const auto found = [&documents](const std::regex& pattern) {
        return std::any_of(documents.begin(), documents.end(), [&pattern](const Document& document) {
            return std::regex_search(ShownText(document), pattern);
        });
    };
    EXPECT_TRUE(found(QuotedInOutError)) << "no document quotes an I/O error";
    EXPECT_TRUE(found(QuotedOutOfMemory)) << "no document quotes the report of memory run out";
    EXPECT_TRUE(found(SourcePosition)) << "no document names a source position";
    EXPECT_TRUE(found(NamedPackage)) << "no document names a package as an example of the numbering scheme";
}

// The message a page's list of errors gives, and the text that says when.
struct ListedError {
    std::string message;
    std::string description;
};

// The items of a page's diagnostics section: ".TP", ".B" with the message, then
// the lines up to the next request.
std::vector<ListedError> ListedErrors(const Document& page)
{
    constexpr std::string_view DiagnosticsSections[] = {".SH DIAGNOSTICS", ".SH DIAGNOSE"};
    const std::vector<std::string> lines = Lines(page.text);
    std::vector<ListedError> errors;
    bool inDiagnostics = false;
    for (std::size_t at = 0; at + 1 < lines.size(); ++at) {
        if (lines[at].starts_with(".SH ")) {
            inDiagnostics = std::find(std::begin(DiagnosticsSections), std::end(DiagnosticsSections), lines[at]) !=
                            std::end(DiagnosticsSections);
        } else if (inDiagnostics && lines[at] == ".TP" && lines[at + 1].starts_with(".B ")) {
            ListedError error{.message = Unescaped(lines[at + 1].substr(3)), .description = ""};
            for (at += 2; at < lines.size() && !lines[at].starts_with('.'); ++at) {
                error.description += Unescaped(lines[at]) + "\n";
            }
            errors.push_back(error);
            --at;
        }
    }
    return errors;
}

// The errno value of a name such as ENOSPC, or 0 when no error has that name.
int ErrorCodeNamed(const std::string& name)
{
    for (int code = 1; code < 4096; ++code) {
        const char* const codeName = ::strerrorname_np(code);
        if (codeName != nullptr && name == codeName) {
            return code;
        }
    }
    return 0;
}

bool IsARuntimeMessage(const std::string& message)
{
    for (int code = -1; code < 4096; ++code) {
        if (message == ErrorMessage(code)) {
            return true;
        }
    }
    return false;
}

class ManualPage : public testing::TestWithParam<Document> {};

// Each message listed is the runtime's for the errors its item names, and one
// the runtime gives where it names none.
TEST_P(ManualPage, ListsTheErrorTextsTheRuntimeGives)
{
    const std::vector<ListedError> listed = ListedErrors(GetParam());
    ASSERT_FALSE(listed.empty());
    for (const ListedError& error : listed) {
        EXPECT_TRUE(IsARuntimeMessage(error.message)) << error.message;
        for (const std::smatch& name : Matches(error.description, std::regex("\\bE[A-Z0-9]+\\b"))) {
            const int code = ErrorCodeNamed(name.str());
            EXPECT_NE(code, 0) << name.str() << " names no error";
            EXPECT_EQ(error.message, ErrorMessage(code)) << name.str();
        }
    }
}

std::vector<Document> ShippedManualPages()
{
    std::vector<Document> pages = ShippedDocuments();
    std::erase_if(pages, [](const Document& document) { return !document.isManualPage; });
    return pages;
}

INSTANTIATE_TEST_SUITE_P(Shipped, ManualPage, testing::ValuesIn(ShippedManualPages()), ParamName<Document>);

}  // namespace
