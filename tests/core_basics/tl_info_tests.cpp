/*
 * Checks what get_tl_info answers for the producer's own transport layer: fixed texts, texts
 * derived from the path of the library's file, numbers, and a command it does not support. Text
 * queries go through query_string, which asks for the size before it fetches the text.
 */
#include "gentl_producer/TransportLayerInfo.h"

#include <platform/module_path.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace GenTL;
using namespace GenTL::Producer;

// The reported size counts the NUL, so the string is made that long for the second call and then
// loses its last character. This relies on a size of at least 1, since size - 1 would wrap at 0.
std::string query_string(TL_INFO_CMD command)
{
    INFO_DATATYPE type = 0;
    size_t size = 0;
    EXPECT_TRUE(get_tl_info(producer_tl_info(), command, &type, nullptr, &size).ok());
    EXPECT_EQ(type, INFO_DATATYPE_STRING);
    std::string text(size, '\0');
    EXPECT_TRUE(get_tl_info(producer_tl_info(), command, &type, text.data(), &size).ok());
    text.resize(size - 1);
    return text;
}

TEST(TransportLayerInfoTest, TextAnswers)
{
    EXPECT_EQ(query_string(TL_INFO_VENDOR), "Halcyra Europe GmbH");
    EXPECT_EQ(query_string(TL_INFO_MODEL), "qrv-gentl-virtcam");
    EXPECT_EQ(query_string(TL_INFO_VERSION), "1.1.1.158");
    EXPECT_EQ(query_string(TL_INFO_TLTYPE), "Custom");
    EXPECT_EQ(query_string(TL_INFO_DISPLAYNAME), "QRV GenTL Virtual Camera Producer");
    // Linked statically into this test, the library's own file is the test executable.
    const std::string path = platform::executable_path();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(query_string(TL_INFO_PATHNAME), path);
    EXPECT_EQ(query_string(TL_INFO_ID), "qrv-virtcam@" + path);
    // The name is what follows the last slash or backslash. Without a separator, npos + 1 wraps to
    // 0 and the whole path is the name.
    EXPECT_EQ(query_string(TL_INFO_NAME), path.substr(path.find_last_of("\\/") + 1));
}

TEST(TransportLayerInfoTest, VendorSizeQuery)
{
    INFO_DATATYPE type = 0;
    size_t size = 0;
    ASSERT_TRUE(get_tl_info(producer_tl_info(), TL_INFO_VENDOR, &type, nullptr, &size).ok());
    // 19 characters and the NUL.
    EXPECT_EQ(size, 20u);
}

TEST(TransportLayerInfoTest, NumericAnswersAndUnsupported)
{
    INFO_DATATYPE type = 0;
    uint32_t minor = 0;
    size_t size = sizeof minor;
    ASSERT_TRUE(get_tl_info(producer_tl_info(), TL_INFO_GENTL_VER_MINOR, &type, &minor, &size).ok());
    EXPECT_EQ(type, INFO_DATATYPE_UINT32);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(minor, 5u);

    // Starts at a value other than the expected 1, so the check proves that the call wrote it.
    int32_t encoding = -1;
    size = sizeof encoding;
    ASSERT_TRUE(get_tl_info(producer_tl_info(), TL_INFO_CHAR_ENCODING, &type, &encoding, &size).ok());
    EXPECT_EQ(encoding, 1);

    const Error unsupported = get_tl_info(producer_tl_info(), TL_INFO_CUSTOM_ID, &type, &minor, &size);
    EXPECT_EQ(unsupported.code(), GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(unsupported.message(), "");
}

} // namespace
