#pragma once
// The rows of colour indices of one GIF image, decoded from its LZW codes. giflib reads the file's
// records and hands over the image's data blocks as they are; the codes are decoded here, a row at
// a time, with giflib's own rules to the letter (the code size growing to 12 bits and staying there
// until a clear code, a clear at any point, the end code, and what a damaged stream gives or where
// it fails), so that every file shows the same rows and fails at the same row as with giflib's
// DGifGetLine, but without the calls a byte, the walks down each new code's chain, and the stack
// every index went through, which made it the largest part of a movie's decoding in the page.
#include <cstdint>

struct GifFileType;

namespace platform::movie {

class GifLines {
  public:
    // The image whose description was just read (DGifGetImageDesc), `pixels` in all.
    void Start(GifFileType* gif, long long pixels);
    // The next `n` indices into `line`; false when the data is damaged or cut short (giflib's
    // error then says why). Once the image's last pixel is read, the rest of its data is passed over.
    bool Read(std::uint8_t* line, int n);

  private:
    static constexpr int kMaxCode = 4095;  // the largest code 12 bits hold
    static constexpr int kCodeBits = 12;
    static constexpr unsigned kNoCode = 4098;  // an empty entry of the table

    bool Setup();
    bool NextByte(std::uint8_t* byte);
    bool NextCode(int* code);
    // The first index of `code`'s string as the table now stands (giflib's DGifGetPrefixChar).
    unsigned FirstOf(unsigned code) const;
    void ClearTable();
    void WriteString(unsigned code, std::uint8_t* last) const;

    GifFileType* gif_ = nullptr;
    long long pixelsLeft_ = 0;
    bool started_ = false;
    bool ended_ = false;  // the data's closing empty block has been read
    const std::uint8_t* block_ = nullptr;
    int blockLeft_ = 0;

    int bitsPerPixel_ = 0;
    int clearCode_ = 0;
    int eofCode_ = 0;
    int runningCode_ = 0;
    int runningBits_ = 0;
    int maxCode1_ = 0;
    int stackPtr_ = 0;
    unsigned lastCode_ = kNoCode;
    int shiftState_ = 0;
    std::uint32_t shiftBits_ = 0;

    unsigned prefix_[kMaxCode + 1] = {};
    std::uint8_t suffix_[kMaxCode + 1] = {};
    std::uint8_t stack_[kMaxCode] = {};
    // Each code's first index once its chain is complete (it then stays so until the next clear);
    // -1 where it must be walked for.
    std::int16_t first_[kMaxCode + 1] = {};
    std::uint16_t length_[kMaxCode + 1] = {};  // and its string's length, where first_ is known
};

}  // namespace platform::movie
