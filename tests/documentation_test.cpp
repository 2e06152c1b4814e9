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
#include <optional>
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

// What the documents quote of the runtime's reports and name of the packages,
// found by small scanners: regular expressions would double this file's build.
// A piece found: all of it, and the parts a check looks at.
struct Found {
    std::string whole;
    std::string first;
    std::string second;
};

bool IsDigit(char character)
{
    return character >= '0' && character <= '9';
}

bool IsDigitOrDot(char character)
{
    return IsDigit(character) || character == '.';
}

bool IsCapitalOrDigit(char character)
{
    return IsDigit(character) || (character >= 'A' && character <= 'Z');
}

bool IsSpace(char character)
{
    return std::isspace(static_cast<unsigned char>(character)) != 0;
}

bool IsProgramNameCharacter(char character)
{
    return !IsSpace(character) && character != ':';
}

bool IsWordCharacter(char character)
{
    return std::isalnum(static_cast<unsigned char>(character)) != 0 || character == '_';
}

// Quoted text goes on to the end of its line or of its Markdown quote.
bool IsQuoted(char character)
{
    return character != '`' && character != '\n';
}

// Where the run of characters from at on that each pass the test ends.
std::size_t RunEnd(std::string_view text, std::size_t at, bool (*test)(char))
{
    while (at < text.size() && test(text[at])) {
        ++at;
    }
    return at;
}

std::string Part(std::string_view text, std::size_t from, std::size_t to)
{
    return std::string(text.substr(from, to - from));
}

// What a reader found where the text holds its opening, and where that ends.
struct Reading {
    Found found;
    std::size_t end;
};

// Reads at an opening, which stands from at to after.
using Reader = std::optional<Reading> (*)(std::string_view text, std::size_t at, std::size_t after);

// Each piece the reader finds at the openings of the text, each looked for
// after the end of the piece before.
std::vector<Found> Scanned(std::string_view text, std::string_view opening, Reader read)
{
    std::vector<Found> found;
    std::size_t at = text.find(opening);
    while (at != std::string_view::npos) {
        const std::optional<Reading> reading = read(text, at, at + opening.size());
        if (reading) {
            found.push_back(reading->found);
        }
        at = text.find(opening, reading ? reading->end : at + 1);
    }
    return found;
}

// After an opening, what the quote is of (a run of characters that pass the
// test), the character that ends it, and spaces; then the message.
std::optional<Reading> Quote(std::string_view text, std::size_t at, std::size_t subject, bool (*isSubject)(char),
                             char ending)
{
    const std::size_t subjectEnd = RunEnd(text, subject, isSubject);
    if (subjectEnd == subject || subjectEnd == text.size() || text[subjectEnd] != ending) {
        return std::nullopt;
    }
    const std::size_t message = RunEnd(text, subjectEnd + 1, IsSpace);
    if (message == subjectEnd + 1) {
        return std::nullopt;
    }
    const std::size_t end = RunEnd(text, message, IsQuoted);
    return Reading{.found = {.whole = Part(text, at, end),
                             .first = Part(text, subject, subjectEnd),
                             .second = Part(text, message, end)},
                   .end = end};
}

// "E/A-Fehler NUMBER, MESSAGE"
std::vector<Found> QuotedInOutErrors(std::string_view text)
{
    return Scanned(text, "E/A-Fehler ", [](std::string_view quoted, std::size_t at, std::size_t after) {
        return Quote(quoted, at, after, IsDigit, ',');
    });
}

// "Ausnahme EOutOfMemory in PROGRAM: MESSAGE"
std::vector<Found> QuotedOutOfMemoryReports(std::string_view text)
{
    return Scanned(text, "Ausnahme EOutOfMemory in ",
                   [](std::string_view quoted, std::size_t at, std::size_t after) {
                       return Quote(quoted, at, after, IsProgramNameCharacter, ':');
                   });
}

// "FILE.cpp:LINE", FILE an identifier.
std::optional<Reading> SourcePositionAt(std::string_view text, std::size_t at, std::size_t line)
{
    std::size_t file = at;
    while (file > 0 && IsWordCharacter(text[file - 1])) {
        --file;
    }
    file = RunEnd(text, file, IsDigit);  // an identifier begins with no digit
    const std::size_t end = RunEnd(text, line, IsDigit);
    if (file == at || end == line) {
        return std::nullopt;
    }
    return Reading{.found = {.whole = Part(text, file, end), .first = "", .second = ""}, .end = end};
}

std::vector<Found> SourcePositions(std::string_view text)
{
    return Scanned(text, ".cpp:", SourcePositionAt);
}

// The package's name, "-", "_" or " ", and a release's number, which begins
// and ends with a digit; then "-N", a package release, if one follows.
std::optional<Reading> PackageNamedAt(std::string_view text, std::size_t at, std::size_t separator)
{
    const std::size_t number = separator + 1;
    if (number > text.size() || std::string_view("-_ ").find(text[separator]) == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view run = text.substr(number, RunEnd(text, number, IsDigitOrDot) - number);
    const std::size_t lastDigit = run.find_last_not_of('.');
    if (lastDigit == std::string_view::npos || lastDigit == 0 || !IsDigit(run.front())) {
        return std::nullopt;
    }
    const std::size_t numberEnd = number + lastDigit + 1;
    const bool hasPackageRelease = numberEnd < text.size() && text[numberEnd] == '-';
    const std::size_t releaseEnd = hasPackageRelease ? RunEnd(text, numberEnd + 1, IsDigit) : numberEnd;
    const std::size_t end = releaseEnd > numberEnd + 1 ? releaseEnd : numberEnd;
    return Reading{.found = {.whole = Part(text, at, end),
                             .first = Part(text, number, numberEnd),
                             .second = Part(text, numberEnd, end)},
                   .end = end};
}

std::vector<Found> NamedPackages(std::string_view text)
{
    return Scanned(text, PACKAGE_NAME, PackageNamedAt);
}

// The words of the text that name an error as errno does: E, then capitals
// and digits.
std::vector<std::string> ErrorNames(std::string_view text)
{
    std::vector<std::string> names;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = RunEnd(text, at, IsWordCharacter);
        const std::string_view word = text.substr(at, end - at);
        if (word.size() > 1 && word.front() == 'E' && std::all_of(word.begin() + 1, word.end(), IsCapitalOrDigit)) {
            names.emplace_back(word);
        }
        at = std::max(end, at + 1);
    }
    return names;
}

class ShippedDocument : public testing::TestWithParam<Document> {};

TEST_P(ShippedDocument, ShowsAnExample)
{
    EXPECT_FALSE(Examples(GetParam()).empty());
}

TEST_P(ShippedDocument, QuotesTheErrorTextsTheRuntimeGives)
{
    const std::string text = ShownText(GetParam());
    for (const Found& quoted : QuotedInOutErrors(text)) {
        EXPECT_EQ(quoted.second, ErrorMessage(std::stoi(quoted.first))) << quoted.whole;
    }
    for (const Found& quoted : QuotedOutOfMemoryReports(text)) {
        ReportBuffer buffer;
        EXPECT_EQ("Laufzeitfehler: Ausnahme EOutOfMemory in " + quoted.first + ": " + quoted.second + "\r\n",
                  UnhandledErrorReport(std::make_exception_ptr(std::bad_alloc()), quoted.first.c_str(), buffer));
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
    for (const Found& position : SourcePositions(text)) {
        EXPECT_TRUE(printed.find(position.whole) != std::string::npos)
            << position.whole << " is printed by no example";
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
    for (const Found& named : NamedPackages(text)) {
        EXPECT_TRUE(named.first == ExampleVersion && !named.second.empty())
            << named.whole << ": write VERSION for the release's number, or show an example as " << ExampleVersion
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
    const auto found = [&documents](std::vector<Found> (*scan)(std::string_view)) {
        return std::any_of(documents.begin(), documents.end(),
                           [scan](const Document& document) { return !scan(ShownText(document)).empty(); });
    };
    EXPECT_TRUE(found(QuotedInOutErrors)) << "no document quotes an I/O error";
    EXPECT_TRUE(found(QuotedOutOfMemoryReports)) << "no document quotes the report of memory run out";
    EXPECT_TRUE(found(SourcePositions)) << "no document names a source position";
    EXPECT_TRUE(found(NamedPackages)) << "no document names a package as an example of the numbering scheme";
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
        for (const std::string& name : ErrorNames(error.description)) {
            const int code = ErrorCodeNamed(name);
            EXPECT_NE(code, 0) << name << " names no error";
            EXPECT_EQ(error.message, ErrorMessage(code)) << name;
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
