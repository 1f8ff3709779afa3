/*
 * Tests the URL handling that port classes inherit, without going through the exported functions.
 * A scripted port replaces the memory and the URL source, so a test can hand over a ready list or
 * dictate what each build attempt returns. A second port runs the real virtual port build with a
 * broken addition and captures what it logs.
 */
#include "GenApiBuilderTestSupport.h"

#include "gentl_producer/Logging.h"
#include "gentl_producer/PortImpl.h"
#include "gentl_producer/VirtualPortImpl.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include <array>
#include <cstring>
#include <sstream>

namespace GenTL::Testing {
namespace {

using Producer::PortImpl;
using Producer::URLInfo;

// A port over a byte array whose URL list comes from a scripted sequence of answers.
class ScriptedPort final : public PortImpl {
public:
    using PortImpl::PortImpl;

    // Handed out one per call of url_list, in order. Once they run out, further calls get an empty
    // list.
    std::vector<Expected<std::vector<std::string>>> answers;
    int url_list_calls = 0;
    std::string memory = "0123456789";

    Error Read(uint64_t iAddress, void* pBuffer, size_t* piSize) override
    {
        // Memory holds 10 bytes: address 2 with size 4 ends at 6 and is served, while address 8
        // with size 4 would end at 12 and is refused.
        if (iAddress + *piSize > memory.size())
            return Error(GC_ERR_INVALID_ADDRESS);
        std::memcpy(pBuffer, memory.data() + iAddress, *piSize);
        return {};
    }
    Error Write(uint64_t, const void*, size_t*) override { return Error(GC_ERR_ACCESS_DENIED); }

protected:
    Expected<std::vector<std::string>> url_list() override
    {
        // Counts the call and uses the count before it as index, so url_list_calls tells how often
        // the base class asked for a list.
        const size_t index = static_cast<size_t>(url_list_calls++);
        return index < answers.size() ? answers[index] : Expected<std::vector<std::string>>(std::vector<std::string>{});
    }
};

Producer::PortInfo info()
{
    return {"V", "M", "Custom", "1.0", "TestPort", Producer::ModuleType::TLInterface};
}

TEST(PortImplUrlList, AFailedOrEmptyBuildIsTriedAgainUntilItYieldsUrls)
{
    // Built without a URL list, so the port has to ask url_list. The three answers are an error,
    // an empty list and two URLs.
    ScriptedPort port("id", info());
    port.answers.emplace_back(Error(GC_ERR_IO, "not yet"));
    port.answers.emplace_back(std::vector<std::string>{});
    port.answers.emplace_back(std::vector<std::string>{"local:a.xml;0;1", "local:b.xml;0;2"});
    uint32_t count = 99;
    const Error failed = port.GetNumURLs(&count);
    // The error of the build reaches the caller with its code and text unchanged.
    EXPECT_EQ(failed.code(), GC_ERR_IO);
    EXPECT_EQ(failed.message(), "not yet");
    ASSERT_TRUE(port.GetNumURLs(&count).ok());
    // An empty list is a success with count 0, but it is not kept: the next query asks again.
    EXPECT_EQ(count, 0u);
    ASSERT_TRUE(port.GetNumURLs(&count).ok());
    EXPECT_EQ(count, 2u);
    ASSERT_TRUE(port.GetNumURLs(&count).ok());
    // Four queries made three builds. The fourth was answered from the list that the third one
    // yielded.
    EXPECT_EQ(port.url_list_calls, 3);

    std::string text(64, 'x');
    size_t size = text.size();
    ASSERT_TRUE(port.GetURL(text.data(), &size).ok());
    // Each URL is 15 characters long. With one NUL after each and two more to end the list that
    // makes 15 + 15 + 4 = 34.
    EXPECT_EQ(size, std::string("local:a.xml;0;1").size() + std::string("local:b.xml;0;2").size() + 4);
    // The length is passed explicitly, as the literal has NULs inside and would otherwise end at
    // the first.
    EXPECT_EQ(text.substr(0, size), std::string("local:a.xml;0;1\0local:b.xml;0;2\0\0\0", size));
}

TEST(PortImplUrlInfo, OptionalPartsAndRemoteSchemes)
{
    URLInfo local = URLInfo::from_url("local:doc.xml;2;4");
    local.scheme = 0;
    local.register_address = 2;
    local.file_size = 4;
    local.sha1 = std::array<std::byte, 20>{std::byte{0xAB}};
    local.file_name = "doc.xml";
    URLInfo remote = URLInfo::from_url("file:///doc.xml");
    remote.scheme = 2;
    // Set on purpose although the entry is not local, so that the refusal below must come from the
    // scheme and not from a missing address.
    remote.register_address = 2;
    ScriptedPort port("id", info(), std::vector<URLInfo>{local, remote});

    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    uint64_t value = 0;
    size_t size = sizeof value;
    ASSERT_TRUE(port.GetURLInfo(0, URL_INFO_FILE_REGISTER_ADDRESS, &type, &value, &size).ok());
    EXPECT_EQ(type, INFO_DATATYPE_UINT64);
    EXPECT_EQ(value, 2u);
    // The scheme decides first: the entry carries an address, yet it is reported as not available.
    EXPECT_EQ(port.GetURLInfo(1, URL_INFO_FILE_REGISTER_ADDRESS, &type, &value, &size).code(), GC_ERR_NOT_AVAILABLE);
    EXPECT_EQ(port.GetURLInfo(1, URL_INFO_FILE_SIZE, &type, &value, &size).code(), GC_ERR_NOT_AVAILABLE);
    std::array<std::byte, 20> hash{};
    size = hash.size();
    ASSERT_TRUE(port.GetURLInfo(0, URL_INFO_FILE_SHA1_HASH, &type, hash.data(), &size).ok());
    EXPECT_EQ(type, INFO_DATATYPE_BUFFER);
    // The hash was given only its first byte and the rest is zero, so this byte shows that the
    // stored hash was copied out.
    EXPECT_EQ(hash[0], std::byte{0xAB});
    int32_t scheme = -1;
    size = sizeof scheme;
    ASSERT_TRUE(port.GetURLInfo(1, URL_INFO_SCHEME, &type, &scheme, &size).ok());
    EXPECT_EQ(scheme, 2);
    EXPECT_EQ(port.url_list_calls, 0) << "a port made with its list never builds";
}

TEST(PortImplUrlDocument, ReadsOnlyEntriesThatNameAddressAndSize)
{
    URLInfo readable = URLInfo::from_url("local:doc.xml;2;4");
    readable.register_address = 2;
    readable.file_size = 4;
    // The second entry keeps just what from_url gives it. The refusal below shows that an address
    // and size written in the URL text are not enough for reading.
    ScriptedPort port("id", info(), std::vector<URLInfo>{readable, URLInfo::from_url("local:other.xml;0;1")});

    auto document = port.read_url_document(0);
    ASSERT_TRUE(document.has_value());
    // Address 2 and size 4 select the characters "2345" from the scripted memory.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(document->data()), document->size()), "2345");
    const auto no_address = port.read_url_document(1);
    EXPECT_EQ(no_address.error().message(), "Url list index 1 does not contain a GenICam document which can be read.");
    const auto out_of_range = port.read_url_document(2);
    EXPECT_EQ(out_of_range.error().code(), GC_ERR_INVALID_INDEX);
    EXPECT_EQ(out_of_range.error().message(), "Invalid index for url list.");
}

// A module port whose build hands the builder an additional document that does not merge.
class UnmergedAdditionPort final : public Producer::VirtualPortImpl {
public:
    UnmergedAdditionPort()
        : VirtualPortImpl("id", info(), Producer::Util::Testing::reference_text(genicam_gen::reference_module::system),
                          0x0A120000)
    {
    }

private:
    Producer::Util::XmlIdentity xml_identity() override { return {"V", "M", ""}; }
    void build_register_map(Producer::Util::GenApiInterfaceBuilder& builder) override
    {
        // A tag that is never closed is not well-formed XML, so the merge is bound to fail.
        builder.extra_xml = "<RegisterDescription";
    }
};

TEST(VirtualPortDocument, AnAdditionThatDoesNotMergeIsLeftOutWithAnErrorNamingThePort)
{
    std::ostringstream log;
    auto logger = std::make_shared<spdlog::logger>("capture", std::make_shared<spdlog::sinks::ostream_sink_mt>(log));
    // Leaves only level and message, so the log can be compared as exact text without a time
    // stamp.
    logger->set_pattern("[%l] %v");
    Producer::set_loggers(logger, logger);
    UnmergedAdditionPort port;
    uint32_t count = 0;
    // The first query triggers the build. The failed merge costs only the addition: the call
    // succeeds and one URL is still offered.
    ASSERT_TRUE(port.GetNumURLs(&count).ok());
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(log.str(),
              "[error] Failed to merge the additional GenApi document into port 'TestPort'; serving it unmerged\n");
}

} // namespace
} // namespace GenTL::Testing
