// Start-up files that a careless or hostile user gives the producer: each is named in a bounded output of escaped
// lines, and whatever loads, loads.
#include "StartupFileFixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace startup_file_test;

// Of every kind of warning only the first few are printed, so no file makes more lines than this, nor longer ones.
constexpr std::size_t most_lines = 60;
// This bounds the whole captured output of one start, with the file's path counted in every line.
// With most_lines it leaves 400 bytes a line on average, so a long Id or path has to be cut before
// it is printed.
constexpr std::size_t most_bytes = 24'000;

// A `count` of 0 gives an empty string. The text is repeated as it is, with no separator, so a
// caller that builds JSON members puts the comma into `text`.
std::string repeated(std::string_view text, std::size_t count)
{
    std::string out;
    out.reserve(text.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        out += text;
    return out;
}

// `count` items made by `item` from their number, joined by commas.
std::string listed(std::size_t count, const std::function<std::string(std::size_t)>& item)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        // The comma goes before every item but the first, since JSON allows none after the last.
        // Three items give "a,b,c", and a `count` of 0 gives an empty string, which still makes a
        // valid empty array or object.
        if (i > 0)
            out += ',';
        out += item(i);
    }
    return out;
}

// Both arguments are pasted in as raw JSON text: `id` goes between quotes and must already be
// escaped, and `properties` holds the members without their braces.
std::string one_device(std::string_view id, std::string_view properties)
{
    return R"({"Devices":[{"Device":{"Id":")" + std::string(id) + R"("},"Properties":{)" + std::string(properties) +
           "}}]}";
}

// `entry` gets the numbers 0 to count - 1 and must return a whole JSON object for each, braces
// included.
std::string devices(std::size_t count, const std::function<std::string(std::size_t)>& entry)
{
    return R"({"Devices":[)" + listed(count, entry) + "]}";
}

// One case of the table: `write` makes the file, the producer starts from it, and `lines` and
// `devices` are then checked against what it printed and loaded.
struct hostile_file {
    const char* name;
    std::function<void(const fs::path&)> write; // makes the file at the path
    // The text has to start right after the file's name but may stop before the end of the line,
    // so a case can leave out a long tail.
    std::vector<std::string> lines;             // each a part of one printed line, after "<file>: "
    // A file that is refused as a whole loads 0, while one that only draws warnings loads all its
    // entries.
    std::size_t devices;                        // how many load
};

std::function<void(const fs::path&)> text(std::string content)
{
    // The closure owns the content, so it outlives the call that built the table row. The stream
    // is a temporary that closes at the end of its statement, so the file is complete before the
    // producer reads it; a NUL inside the string is written too.
    return [content = std::move(content)](const fs::path& path) {
        std::ofstream(path, std::ios::binary) << content;
    };
}

// A file of `size` bytes that takes no room on the disk.
std::function<void(const fs::path&)> sparse(off_t size)
{
    return [size](const fs::path& path) {
        // O_TRUNC drops what the previous case left, because every case writes to the same path.
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(file, 0);
        // Growing an empty file this way leaves a hole that reads as zeros. A failed ASSERT leaves
        // only this lambda, not the test that calls it.
        ASSERT_EQ(::ftruncate(file, size), 0);
        ::close(file);
    };
}

// Every printed line is the producer's, one of its log records in printable ASCII: none starts a forged line, moves
// the terminal's cursor or passes the bounds.
void expect_bounded_and_printable(const std::string& printed)
{
    EXPECT_LE(printed.size(), most_bytes);
    EXPECT_LE(static_cast<std::size_t>(std::ranges::count(printed, '\n')), most_lines) << printed.substr(0, 2000);
    // Bytes from 0x80 up fail whether char is signed or not: signed they are negative and below
    // 0x20, unsigned they are above 0x7E. Tabs, carriage returns and escape characters fail as
    // well.
    EXPECT_TRUE(std::ranges::all_of(printed, [](char c) { return c == '\n' || (c >= 0x20 && c < 0x7F); }));
    // A line break copied raw from the file would leave a remainder without the tag, which this
    // finds. A remainder that carries the tag itself passes here.
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.rfind("[VirtualCamera] [", 0), 0u) << line.substr(0, 200);
}

TEST_F(InitFile, HostileFilesAreNamedInABoundedOutputOfEscapedLines)
{
    // The log keeps the first 120 bytes of such a text and adds its full size. For the source path
    // below, "/nowhere/" takes 9 of them, which leaves 111 times 'p' out of 1,000,009 bytes.
    const std::string long_id(1'000'000, 'i');
    const std::vector<hostile_file> files{
        {"10,000 unknown keys",
         text(one_device("cam", listed(10'000, [](std::size_t i) { return "\"k" + std::to_string(i) + "\":1"; }))),
         {"device 'cam': unknown key 'k0' in \"Properties\", ignored", "and 9,995 more unknown keys"},
         1},
        {"a 1 MB Id in every warning",
         text(one_device(long_id, R"("Widht":640,"Hieght":480,"Gian":1)")),
         {"device '" + std::string(120, 'i') + "... (1000000 bytes)': unknown key 'Widht' in \"Properties\", ignored "
                                                "(did you mean 'Width'?)"},
         1},
        {"a 1 MB source path that names nothing",
         text(one_device("cam", R"("GeneratorSourcePath":"/nowhere/)" + std::string(1'000'000, 'p') + "\"")),
         {"device 'cam': \"GeneratorSourcePath\" in \"Properties\" is neither a file nor a folder: '/nowhere/" +
          std::string(111, 'p') + "... (1000009 bytes)'; the test pattern is shown instead"},
         1},
        {"an unterminated 10 MB string",
         text(R"({"Devices":[{"Device":{"Id":")" + std::string(10'000'000, 'a')),
         {"parse error at line 1, column 10000030: syntax error while parsing value - invalid string: missing closing "
          "quote; last read: '\"aaaa"},
         0},
        {"control bytes and invalid UTF-8 in the parser's excerpt",
         text("{\"Devices\":[{\"Device\":{\"Id\":\"\x1b[2J\xff\xfe\"}}]}"),
         {"parse error at line 1, column 30: syntax error while parsing value - invalid string: control character "
          "U+001B (ESC) must be escaped to \\\\u001B; last read: '\"<U+001B>'"},
         0},
        {"invalid UTF-8 in a string",
         text("{\"Devices\":[{\"Device\":{\"Id\":\"cam\xff\xfe\"}}]}"),
         {"parse error at line 1, column 33: syntax error while parsing value - invalid string: ill-formed UTF-8 byte; "
          "last read: '\"cam\\xff'"},
         0},
        {"10,000 entries sharing 5,000 Ids",
         text(devices(10'000,
                      [](std::size_t i) { return R"({"Device":{"Id":"twin)" + std::to_string(i % 5000) + "\"}}"; })),
         {"device 'twin0': more than one entry has this Id", "and 4,995 more Ids given more than once"},
         10'000},
        {"10,000 keys given twice", text(one_device("cam", repeated(R"("Width":640,)", 10'001) + R"("Height":480)")),
         {"device 'cam': key 'Width' given twice in \"Properties\"; the last one is taken",
          "and 9,995 more keys given twice"},
         1},
        {"10,000 devices off their increment",
         text(devices(10'000,
                      [](std::size_t i) {
                          // 642 is within the limits but 626 above the minimum of 16, and 626 is
                          // no multiple of 4, so each device warns and still loads.
                          return R"({"Device":{"Id":"d)" + std::to_string(i) + R"("},"Properties":{"Width":642}})";
                      })),
         {"device 'd0': 'Width' is 642, off its increment of 4 from 16; loaded as written",
          "and 9,995 more values off their increment or valid values"},
         10'000},
        {"a NUL after the value", text(std::string(R"({"Devices":[]})") + '\0' + R"({"forged":1})"),
         {"parse error at line 1, column 15: a NUL byte, which JSON text never holds"}, 0},
        {"every kind of warning, 1,000 times",
         text(devices(1'000,
                      [](std::size_t i) {
                          // Each entry has two unknown keys ("Width" in "Device" and "Bin"), so
                          // 2,000 in all, of which five are printed and 1,995 counted. The other
                          // per-entry kinds leave 995 of 1,000, and i % 500 gives 500 shared Ids,
                          // which leave 495. Only Height 481 is off its increment, as the last
                          // Width, 640.5, loads as 640. Seven kinds with five lines and a count
                          // each make 42 lines, below most_lines.
                          return R"({"Device":{"Id":"t)" + std::to_string(i % 500) + R"(\u0000x","Width":1},)" +
                                 R"("Properties":{"Width":642.5,"Width":640.5,"Height":481,"Bin":1,)" +
                                 R"("GeneratorSourcePath":"/no/)" +
                                 std::to_string(i) + R"("}})";
                      })),
         {"device 't0': unknown key 'Width' in \"Device\", ignored (it belongs in \"Properties\")",
          "device 't0': 'Id' in \"Device\" holds a NUL character: 't0\\x00x' is kept as 't0'",
          "and 1,995 more unknown keys", "and 995 more keys given twice", "and 995 more fractions for integer keys",
          "and 995 more values off their increment or valid values", "and 995 more texts holding a NUL",
          "and 495 more Ids given more than once", "and 995 more source paths that name nothing"},
         1'000},
        {"a 1 TB sparse file", sparse(off_t{1} << 40),
         {"the file is 1099511627776 bytes, more than the 268435456 a configuration file may hold"}, 0},
        {"a file one byte too large", sparse((off_t{256} << 20) + 1),
         {"the file is 268435457 bytes, more than the 268435456 a configuration file may hold"}, 0},
        {"100,001 minimal devices",
         text(devices(100'001, [](std::size_t i) { return R"({"Device":{"Id":"d)" + std::to_string(i) + "\"}}"; })),
         {"\"Devices\" holds more than the 100000 entries a configuration file may hold"}, 0},
    };
    for (const hostile_file& file : files) {
        SCOPED_TRACE(file.name);
        file.write(path);
        const startup started = start_from(path);
        EXPECT_EQ(started.devices.size(), file.devices);
        // The text is searched for anywhere in the output, not at a line's start, because an error
        // puts words of its own before the file's name.
        for (const std::string& line : file.lines)
            EXPECT_NE(started.printed.find(path.string() + ": " + line), std::string::npos)
                << line << "\nin (" << started.printed.size() << " bytes):\n" << started.printed.substr(0, 4000);
        expect_bounded_and_printable(started.printed);
    }
}

// The variable's path is the file's name in every line, escaped: a line break in it starts no line of its own.
TEST_F(InitFile, APathWithALineBreakIsEscapedInEveryLine)
{
    // The name holds a line break followed by the producer's own tag, so printed raw it would look
    // like a genuine error record. The process number keeps parallel runs apart.
    const fs::path forged = fs::temp_directory_path() / ("qrv_init_" + std::to_string(::getpid()) +
                                                         "\n[VirtualCamera] [error] forged.json");
    // The misspelt key is there to draw a warning, which brings the path into the output.
    std::ofstream(forged, std::ios::binary) << one_device("cam", R"("Widht":640)");
    const startup started = start_from(forged);
    fs::remove(forged);
    EXPECT_EQ(started.devices, std::vector<std::string>{"cam"});
    // The needle holds a backslash and an 'n', not a line break. This check is the one that tells
    // an escaped path from a raw one, since the forged remainder starts with the tag that the
    // check below looks for.
    EXPECT_NE(started.printed.find("\\n[VirtualCamera] [error] forged.json: device 'cam': unknown key 'Widht'"),
              std::string::npos)
        << started.printed;
    expect_bounded_and_printable(started.printed);
}

} // namespace
