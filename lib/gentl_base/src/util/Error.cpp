/*
 * Implements the error value that producer operations return: a code plus an optional heap block
 * with its own text. Copies duplicate the block and moves hand it over, so each block has one
 * owner. The text functions fall back to the standard table when an error carries no block.
 * Nothing here throws, and a failed allocation costs only the message.
 */
#include "util/Error.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

namespace GenTL {

namespace {

struct StandardText {
    GC_ERROR code;
    std::string_view text;
};

constexpr std::array standard_texts{
    StandardText{GC_ERR_SUCCESS, "No Error"},
    StandardText{GC_ERR_ERROR, "Generic Error"},
    StandardText{GC_ERR_NOT_INITIALIZED, "GCInitLib was not called"},
    StandardText{GC_ERR_NOT_IMPLEMENTED, "Function is not implemented"},
    StandardText{GC_ERR_RESOURCE_IN_USE, "Resource in use"},
    StandardText{GC_ERR_ACCESS_DENIED, "Access Denied"},
    StandardText{GC_ERR_INVALID_HANDLE, "Invalid Handle"},
    StandardText{GC_ERR_INVALID_ID, "Invalid ID specified"},
    StandardText{GC_ERR_NO_DATA, "No Data"},
    StandardText{GC_ERR_INVALID_PARAMETER, "Invalid Parameter"},
    StandardText{GC_ERR_IO, "IO Error"},
    StandardText{GC_ERR_TIMEOUT, "Timeout"},
    StandardText{GC_ERR_ABORT, "Operation Aborted"},
    StandardText{GC_ERR_INVALID_BUFFER, "Invalid Buffer"},
    StandardText{GC_ERR_NOT_AVAILABLE, "Not Available"},
    StandardText{GC_ERR_INVALID_ADDRESS, "Invalid Address"},
    StandardText{GC_ERR_BUFFER_TOO_SMALL, "Buffer too small"},
    StandardText{GC_ERR_INVALID_INDEX, "Invalid Index"},
    StandardText{GC_ERR_PARSING_CHUNK_DATA, "Error parsing chunk data"},
    StandardText{GC_ERR_INVALID_VALUE, "Invalid Value specified"},
    StandardText{GC_ERR_RESOURCE_EXHAUSTED, "Resource Exhausted"},
    StandardText{GC_ERR_OUT_OF_MEMORY, "Out of memory"},
    StandardText{GC_ERR_BUSY, "Busy"},
    StandardText{GC_ERR_AMBIGUOUS, "Ambiguous"},
};

} // namespace

std::string_view gc_error_text(GC_ERROR code) noexcept
{
    // A linear search; a code missing from the table gives an empty view, which the formatter in
    // the header turns into its "Unknown Error ID" form.
    const auto found = std::find_if(standard_texts.begin(), standard_texts.end(),
                                    [code](const StandardText& entry) { return entry.code == code; });
    return found == standard_texts.end() ? std::string_view{} : found->text;
}

Error::MessageBlock* Error::make_block(std::string_view text) noexcept
{
    // Empty text gets no block, so text() answers with the standard text instead of an empty
    // message.
    if (text.empty())
        return nullptr;
    // Header, characters and terminator share one allocation: "Timeout" needs sizeof(MessageBlock)
    // + 7 + 1 bytes.
    void* memory = std::malloc(sizeof(MessageBlock) + text.size() + 1);
    if (memory == nullptr)
        return nullptr; // the error keeps its code without a message
    // The lambda belongs to the module that called malloc, so the block returns to that module's
    // heap even when another one destroys the error.
    auto* block = new (memory) MessageBlock{[](MessageBlock* self) noexcept { std::free(self); }, text.size()};
    std::memcpy(block->chars(), text.data(), text.size());
    block->chars()[text.size()] = '\0';
    return block;
}

Error::Error(GC_ERROR code, std::string_view text) noexcept : code_(code), message_(make_block(text)) {}

Error::Error(const Error& other) noexcept : code_(other.code_), message_(make_block(other.message())) {}

Error& Error::operator=(const Error& other) noexcept
{
    // Without this test, self-assignment would free the block before its text is copied.
    if (this != &other) {
        release();
        code_ = other.code_;
        message_ = make_block(other.message());
    }
    return *this;
}

Error& Error::operator=(Error&& other) noexcept
{
    if (this != &other) {
        release();
        code_ = other.code_;
        // The source is left without a block, so its destructor frees nothing; it still keeps its
        // code.
        message_ = std::exchange(other.message_, nullptr);
    }
    return *this;
}

std::string_view Error::message() const noexcept
{
    return message_ == nullptr ? std::string_view{} : std::string_view(message_->chars(), message_->length);
}

std::string_view Error::text() const noexcept
{
    return message_ != nullptr ? message() : gc_error_text(code_);
}

void Error::clear() noexcept
{
    release();
    code_ = GC_ERR_SUCCESS;
}

void Error::release() noexcept
{
    // The pointer is cleared before the block is freed, so a second release does nothing.
    if (MessageBlock* block = std::exchange(message_, nullptr))
        block->release(block);
}

} // namespace GenTL
