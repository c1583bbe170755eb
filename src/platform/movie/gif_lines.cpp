#include "platform/movie/gif_lines.h"

#include <gif_lib.h>

#include <algorithm>
#include <iterator>

namespace platform::movie {

void GifLines::Start(GifFileType* gif, long long pixels) {
    gif_ = gif;
    pixelsLeft_ = pixels;
    started_ = false;
    ended_ = false;
    block_ = nullptr;
    blockLeft_ = 0;
}

// The image's code size and first data block; giflib has already refused a code size above 8.
bool GifLines::Setup() {
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif_, &codeSize, &block) == GIF_ERROR) return false;
    started_ = true;
    if (block == nullptr) {
        ended_ = true;
    } else {
        block_ = block + 1;
        blockLeft_ = block[0];
    }
    bitsPerPixel_ = codeSize;
    clearCode_ = 1 << codeSize;
    eofCode_ = clearCode_ + 1;
    runningCode_ = eofCode_ + 1;
    runningBits_ = codeSize + 1;
    maxCode1_ = 1 << runningBits_;
    stackPtr_ = 0;
    lastCode_ = kNoCode;
    shiftState_ = 0;
    shiftBits_ = 0;
    ClearTable();
    return true;
}

void GifLines::ClearTable() {
    std::fill(std::begin(prefix_), std::end(prefix_), kNoCode);
    // A code up to the clear code is its own first index; the others have none until defined.
    for (int c = 0; c <= kMaxCode; ++c) {
        first_[c] = static_cast<std::int16_t>(c <= clearCode_ ? c : -1);
        length_[c] = static_cast<std::uint16_t>(c < clearCode_ ? 1 : 0);
    }
}

// A code's string, known whole, written backwards from `last`.
void GifLines::WriteString(unsigned code, std::uint8_t* last) const {
    while (code > static_cast<unsigned>(clearCode_)) {
        *last-- = suffix_[code];
        code = prefix_[code];
    }
    *last = static_cast<std::uint8_t>(code);
}

bool GifLines::NextByte(std::uint8_t* byte) {
    if (blockLeft_ == 0) {
        // An empty block (the data's end) where more codes were due is a damaged picture.
        if (ended_) {
            gif_->Error = D_GIF_ERR_IMAGE_DEFECT;
            return false;
        }
        GifByteType* block = nullptr;
        if (DGifGetCodeNext(gif_, &block) == GIF_ERROR) return false;
        if (block == nullptr) {
            ended_ = true;
            gif_->Error = D_GIF_ERR_IMAGE_DEFECT;
            return false;
        }
        block_ = block + 1;
        blockLeft_ = block[0];
    }
    *byte = *block_++;
    --blockLeft_;
    return true;
}

bool GifLines::NextCode(int* code) {
    if (runningBits_ > kCodeBits) {
        gif_->Error = D_GIF_ERR_IMAGE_DEFECT;
        return false;
    }
    while (shiftState_ < runningBits_) {
        std::uint8_t byte = 0;
        if (!NextByte(&byte)) return false;
        shiftBits_ |= std::uint32_t{byte} << shiftState_;
        shiftState_ += 8;
    }
    *code = static_cast<int>(shiftBits_ & ((1u << runningBits_) - 1));
    shiftBits_ >>= runningBits_;
    shiftState_ -= runningBits_;
    // The code size grows as the table fills, up to 12 bits; a full table stays as it is (no new
    // codes) until the stream clears it.
    if (runningCode_ < kMaxCode + 2 && ++runningCode_ > maxCode1_ && runningBits_ < kCodeBits) {
        maxCode1_ <<= 1;
        ++runningBits_;
    }
    return true;
}

unsigned GifLines::FirstOf(unsigned code) const {
    if (code <= kMaxCode && first_[code] >= 0) return static_cast<unsigned>(first_[code]);
    // A chain not known whole (only a damaged stream has one): walked as giflib walks it, at most
    // as many steps as the table has entries.
    int steps = 0;
    while (code > static_cast<unsigned>(clearCode_) && steps++ <= kMaxCode) {
        if (code > kMaxCode) return kNoCode;
        code = prefix_[code];
    }
    return code;
}

bool GifLines::Read(std::uint8_t* line, int n) {
    if ((pixelsLeft_ -= n) < 0) {
        gif_->Error = D_GIF_ERR_DATA_TOO_BIG;
        return false;
    }
    if (!started_ && !Setup()) return false;
    if (stackPtr_ > kMaxCode) return false;

    int i = 0;
    // What the last code of the row before left over.
    while (stackPtr_ != 0 && i < n) line[i++] = stack_[--stackPtr_];
    while (i < n) {
        int code = 0;
        if (!NextCode(&code)) return false;
        if (code == eofCode_) {
            gif_->Error = D_GIF_ERR_EOF_TOO_SOON;
            return false;
        }
        if (code == clearCode_) {
            ClearTable();
            runningCode_ = eofCode_ + 1;
            runningBits_ = bitsPerPixel_ + 1;
            maxCode1_ = 1 << runningBits_;
            lastCode_ = kNoCode;
            continue;
        }
        const unsigned crnt = static_cast<unsigned>(code);
        const int slot = runningCode_ - 2;  // the table entry this code defines
        if (code < clearCode_) {
            line[i++] = static_cast<std::uint8_t>(code);
        } else if (first_[crnt] >= 0 && length_[crnt] < kMaxCode && i + length_[crnt] <= n) {
            // A code in the table whose string fits in the row: written straight into place, last
            // index first, as the walk below would have put it through the stack.
            WriteString(crnt, line + i + length_[crnt] - 1);
            i += length_[crnt];
        } else if (code == slot && lastCode_ <= kMaxCode && first_[lastCode_] >= 0 &&
                   length_[lastCode_] + 1 < kMaxCode && i + length_[lastCode_] + 1 <= n) {
            // The code being defined, likewise: the last code's string and its first index.
            const auto first = static_cast<std::uint8_t>(first_[lastCode_]);
            suffix_[slot] = first;
            line[i + length_[lastCode_]] = first;
            WriteString(lastCode_, line + i + length_[lastCode_] - 1);
            i += length_[lastCode_] + 1;
        } else {
            // The code's string, last index first, onto the stack; then off it into the row.
            unsigned prefix = crnt;
            if (prefix_[crnt] == kNoCode) {
                // A code not yet in the table: only the one being defined is valid (its string is
                // the last code's and that string's first index). A damaged stream gives whatever
                // giflib's walk gives.
                prefix = lastCode_;
                const unsigned first = code == slot ? FirstOf(lastCode_) : FirstOf(crnt);
                suffix_[slot] = stack_[stackPtr_++] = static_cast<std::uint8_t>(first);
            }
            while (stackPtr_ < kMaxCode && prefix > static_cast<unsigned>(clearCode_) && prefix <= kMaxCode) {
                stack_[stackPtr_++] = suffix_[prefix];
                prefix = prefix_[prefix];
            }
            if (stackPtr_ >= kMaxCode || prefix > kMaxCode) {
                gif_->Error = D_GIF_ERR_IMAGE_DEFECT;
                return false;
            }
            stack_[stackPtr_++] = static_cast<std::uint8_t>(prefix);
            while (stackPtr_ != 0 && i < n) line[i++] = stack_[--stackPtr_];
        }
        if (lastCode_ != kNoCode && slot <= kMaxCode && prefix_[slot] == kNoCode) {
            prefix_[slot] = lastCode_;
            suffix_[slot] = static_cast<std::uint8_t>(code == slot ? FirstOf(lastCode_) : FirstOf(crnt));
            // Complete when the last code's chain is: it stays so until the next clear.
            first_[slot] = first_[lastCode_];
            length_[slot] = static_cast<std::uint16_t>(first_[lastCode_] >= 0 ? length_[lastCode_] + 1 : 0);
        }
        lastCode_ = crnt;
    }
    if (pixelsLeft_ == 0) {
        // The image is whole: the rest of its data (the end code, padding) is passed over.
        GifByteType* rest = nullptr;
        do {
            if (DGifGetCodeNext(gif_, &rest) == GIF_ERROR) return false;
        } while (rest != nullptr);
    }
    return true;
}

}  // namespace platform::movie
