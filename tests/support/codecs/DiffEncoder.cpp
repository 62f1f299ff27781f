/*
 * Each frame is turned into tokens by a greedy search: at every position the longest run that one
 * of the parameter text's entries can copy is taken, and pixels without a useful match are
 * gathered as literals. Create parses the text into entries_ and derives the bit layout of the
 * tokens from their number. EncodeFrame then drives the search through MatchLength and writes
 * through the Emit methods, updating model_ as it goes and pushing the finished frame into refs_.
 * Because every frame builds on that state, one encoder belongs to one stream, and its frames must
 * be decoded in the order they were encoded.
 */
#include "support/codecs/DiffEncoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vltest {

// The width must be stored before Parse runs, since row offsets are turned into pixel offsets with
// it. The model and the references start as zeros, and framesNeeded_ is at least 1, so there is
// always a reference to hold the last frame.
std::unique_ptr<DiffEncoder> DiffEncoder::Create(const std::string& params, int width, int height, int format) {
    std::unique_ptr<DiffEncoder> enc(new DiffEncoder());
    enc->width_ = width;
    enc->height_ = height;
    enc->format_ = format;
    switch (format) {
    case 1:
        enc->pixelSize_ = 4;
        // The fourth byte is known to be 0, so literals leave it out while copies and comparisons
        // still work on 4 bytes.
        enc->literalSize_ = 3;
        break;
    case 2:
        enc->pixelSize_ = 3;
        enc->literalSize_ = 3;
        break;
    case 4:
    case 5:
        enc->pixelSize_ = 2;
        enc->literalSize_ = 2;
        break;
    default: return nullptr;
    }
    if (width < 1 || height < 1 || !enc->Parse(params))
        return nullptr;
    const size_t bytes = static_cast<size_t>(width) * height * enc->pixelSize_;
    enc->model_.assign(bytes, 0);
    enc->refs_.assign(enc->framesNeeded_, std::vector<uint8_t>(bytes, 0));
    return enc;
}

// The number has to fill the whole string: "12x" fails, while a sign as in "-5" is accepted by
// strtol.
static bool WholeNumber(const std::string& s, long* v) {
    if (s.empty())
        return false;
    char* end = nullptr;
    *v = std::strtol(s.c_str(), &end, 10);
    return end != s.c_str() && *end == '\0';
}

// The text is '4', a mode from 1 to 3, options in brackets, then a list in parentheses.
// "42[S](0:-1,1:0)" gives mode 2 and three entries: set position, the current frame at offset -1,
// and reference 1 at offset 0. The order of entries_ matters, because an entry's index is the
// number written into tokens.
bool DiffEncoder::Parse(const std::string& text) {
    if (text.size() < 4 || text[0] != '4' || text[1] < '1' || text[1] > '3')
        return false;
    mode_ = text[1] - '0';
    size_t i = 2;
    while (i < text.size() && text[i] == '[') {
        size_t close = text.find(']', i);
        if (close == std::string::npos)
            return false;
        std::string option = text.substr(i + 1, close - i - 1);
        // Only S changes the encoder; options starting with C or M are accepted and passed over.
        if (option == "S")
            setPositionAllowed_ = true;
        else if (option.empty() || (option[0] != 'C' && option[0] != 'M'))
            return false;
        i = close + 1;
    }
    if (i >= text.size() || text[i] != '(' || text.back() != ')')
        return false;
    std::string list = text.substr(i + 1, text.size() - i - 2);

    if (setPositionAllowed_) {
        Entry e;
        e.type = 0x10;
        setPositionEntry_ = static_cast<int>(entries_.size());
        entries_.push_back(e);
    }
    size_t start = 0;
    for (;;) {
        size_t comma = list.find(',', start);
        std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (item.size() < 3 || item[0] < '0' || item[0] > '9' || item[1] != ':')
            return false;
        Entry e;
        e.digit = item[0] - '0';
        std::string term = item.substr(2);
        if (term[0] == 'm') {
            if (term.size() != 2 || term[1] < '0' || term[1] > '9')
                return false;
            // The first motion item puts the shared table entry in front of itself, which takes up
            // an index of its own. Later motion items reuse it.
            if (motionTableEntry_ < 0) {
                Entry table;
                table.type = 4;
                motionTableEntry_ = static_cast<int>(entries_.size());
                entries_.push_back(table);
            }
            e.type = 8;
            e.K = term[1] - '0';
            motionEntryOfDigit_[e.digit] = static_cast<int>(entries_.size());
        } else if (term.find('h') != std::string::npos) {
            size_t h = term.find('h');
            std::string a = term.substr(0, h), b = term.substr(h + 1);
            e.type = 2;
            // The part before 'h' counts rows: nothing means 1 and a lone '-' means -1. At width
            // 100, "h" gives offset 100 and "-h3" gives -100 + 3 = -97.
            e.rows = a.empty() ? 1 : (a == "-" ? -1 : 0);
            if (!a.empty() && a != "-" && !WholeNumber(a, &e.rows))
                return false;
            if (!b.empty() && !WholeNumber(b, &e.pixels))
                return false;
            e.offset = e.rows * width_ + e.pixels;
        } else {
            e.type = 1;
            if (!WholeNumber(term, &e.offset))
                return false;
        }
        framesNeeded_ = std::max(framesNeeded_, e.digit);
        entries_.push_back(e);
        // With at most 64 entries an index needs no more than 6 bits, so a one-byte token keeps at
        // least one bit for its run.
        if (entries_.size() > 64)
            return false;
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }

    // k is the number of bits that hold the largest index, n - 1. A token has one flag bit, k
    // index bits and the run above them. Three entries give k = 2, mask_ = 3 and shift_ = 3, which
    // leaves limit_ = 32 in a one-byte token and 8192 in the two-byte token of mode 2.
    const int n = static_cast<int>(entries_.size());
    int k = 1;
    if (n >= 3)
        while ((1 << k) - 1 < n - 1)
            ++k;
    mask_ = (1 << k) - 1;
    shift_ = k + 1;
    limit_ = 1 << ((mode_ == 2 ? 16 : 8) - shift_);
    return true;
}

// A digit without a motion item, an empty table or one of more than nine offsets is ignored
// silently. The digit is queued so that EncodeFrame sends the table ahead of the tokens that use
// it.
void DiffEncoder::SetMotionTable(int digit, const std::vector<int>& offsets) {
    if (digit < 1 || digit > 9 || motionEntryOfDigit_[digit] < 0 || offsets.empty() || offsets.size() > 9)
        return;
    entries_[motionEntryOfDigit_[digit]].table = offsets;
    pendingUpdates_.push_back(digit);
}

// Pixels of 2 or 3 bytes leave the upper bytes of v at 0, so values from Target, Model and
// Reference compare directly. memcpy also copes with pixels that are not aligned to 4 bytes.
uint32_t DiffEncoder::Target(long p) const {
    uint32_t v = 0;
    std::memcpy(&v, target_ + p * pixelSize_, pixelSize_);
    return v;
}

uint32_t DiffEncoder::Model(long p) const {
    uint32_t v = 0;
    std::memcpy(&v, model_.data() + p * pixelSize_, pixelSize_);
    return v;
}

uint32_t DiffEncoder::Reference(int digit, long p) const {
    uint32_t v = 0;
    std::memcpy(&v, refs_[digit - 1].data() + p * pixelSize_, pixelSize_);
    return v;
}

// These limits mirror what EmitCopy and EmitMotion can write, and must change with them. Runs are
// stored less one, and in mode 3 up to three extension bytes add 3 * 255 = 765; with limit_ = 32 a
// copy reaches 31 + 765 + 1 = 797 pixels.
long DiffEncoder::MaxRun(const Entry& e) const {
    if (e.type == 8)
        return mode_ == 1 ? 256 : (mode_ == 2 ? 65536 : 255 + 765 + 1);
    if (mode_ == 3)
        return (limit_ - 1) + 765 + 1;
    return limit_;
}

// Counts how many pixels from pos on equal the source at pos + offset, stopping at maxRun or the
// end of the picture. Digit 0 reads the frame being built, other digits a reference. With offset
// -1 a run may overlap itself: one pixel is repeated for as long as the target stays the same.
long DiffEncoder::MatchLength(long pos, int digit, long offset, long maxRun) const {
    const long n = static_cast<long>(width_) * height_;
    const long src = pos + offset;
    if (src < 0 || digit > framesNeeded_)
        return 0;
    long len = 0;
    while (len < maxRun && pos + len < n && src + len < n) {
        uint32_t v;
        if (digit == 0) {
            // Pixels copied earlier in the same run are already the target's.
            v = src + len < pos + len ? Target(src + len) : Model(src + len);
        } else {
            v = Reference(digit, src + len);
        }
        if (v != Target(pos + len))
            break;
        ++len;
    }
    return len;
}

// Must run before any other token is written, or the waiting pixels would land after it. The
// lowest bit 0 marks literals and the upper seven hold the count less one, so 5 pixels give the
// byte 8.
void DiffEncoder::FlushLiterals(std::vector<uint8_t>& out) {
    if (literalCount_ == 0)
        return;
    out.push_back(static_cast<uint8_t>((literalCount_ - 1) << 1));
    out.insert(out.end(), literals_.begin(), literals_.end());
    literals_.clear();
    literalCount_ = 0;
    ++stats_.literalTokens;
}

// A byte of 255 means that another follows, up to three bytes: 254 is FE, 255 is FF 00, and 765 is
// FF FF FF.
void DiffEncoder::AppendExtension(std::vector<uint8_t>& out, long extra) {
    if (extra < 255) {
        out.push_back(static_cast<uint8_t>(extra));
    } else if (extra < 510) {
        out.push_back(255);
        out.push_back(static_cast<uint8_t>(extra - 255));
    } else {
        out.push_back(255);
        out.push_back(255);
        out.push_back(static_cast<uint8_t>(extra - 510));
    }
}

// With shift_ = 3, index 1 and run 5, mode 1 writes (4 << 3) | 3 = 35.
void DiffEncoder::EmitCopy(std::vector<uint8_t>& out, int index, long run) {
    const long field = run - 1;
    const unsigned low = static_cast<unsigned>(index << 1) | 1u;
    if (mode_ == 1) {
        out.push_back(static_cast<uint8_t>((field << shift_) | low));
    } else if (mode_ == 2) {
        const unsigned w = static_cast<unsigned>(field << shift_) | low;
        out.push_back(static_cast<uint8_t>(w & 0xFF));
        out.push_back(static_cast<uint8_t>(w >> 8));
    } else if (field < limit_ - 1) {
        // In mode 3 the largest field value is kept as the sign that extension bytes follow. With
        // limit_ = 32, run 31 still fits in one byte, while run 300 writes field 31 and then 299 -
        // 31 = 268 as FF 0D.
        out.push_back(static_cast<uint8_t>((field << shift_) | low));
    } else {
        out.push_back(static_cast<uint8_t>(((limit_ - 1) << shift_) | low));
        AppendExtension(out, field - (limit_ - 1));
    }
    ++stats_.copyTokens;
}

// The bits that hold the run in a copy hold the table slot here, so the length always follows in
// bytes of its own.
void DiffEncoder::EmitMotion(std::vector<uint8_t>& out, int index, int slot, long run) {
    const long length = run - 1;
    out.push_back(static_cast<uint8_t>((slot << shift_) | (index << 1) | 1));
    if (mode_ == 1) {
        out.push_back(static_cast<uint8_t>(length));
    } else if (mode_ == 2) {
        out.push_back(static_cast<uint8_t>(length & 0xFF));
        out.push_back(static_cast<uint8_t>(length >> 8));
    } else if (length < 255) {
        out.push_back(static_cast<uint8_t>(length));
    } else {
        out.push_back(255);
        AppendExtension(out, length - 255);
    }
    ++stats_.motionTokens;
}

// The position is absolute, not a distance. The upper bits hold 0 for pixel 0 or a small position
// itself, and the value 1 announces three little-endian bytes; pixel 1 therefore needs the long
// form. With shift_ = 3 and entry 0, pixel 20 is the byte 161 and pixel 1000 is 09 E8 03 00.
void DiffEncoder::EmitSetPosition(std::vector<uint8_t>& out, long pixel) {
    const unsigned low = static_cast<unsigned>(setPositionEntry_ << 1) | 1u;
    const long small = 255 >> shift_;
    if (pixel == 0) {
        out.push_back(static_cast<uint8_t>(low));
    } else if (pixel >= 2 && pixel <= small) {
        out.push_back(static_cast<uint8_t>((pixel << shift_) | low));
    } else {
        out.push_back(static_cast<uint8_t>((1u << shift_) | low));
        out.push_back(static_cast<uint8_t>(pixel & 0xFF));
        out.push_back(static_cast<uint8_t>((pixel >> 8) & 0xFF));
        out.push_back(static_cast<uint8_t>((pixel >> 16) & 0xFF));
    }
    ++stats_.setPositionTokens;
}

void DiffEncoder::EmitMotionUpdate(std::vector<uint8_t>& out, int digit) {
    const Entry& item = entries_[motionEntryOfDigit_[digit]];
    if ((digit - 1) > (255 >> shift_))
        return;
    out.push_back(static_cast<uint8_t>(((digit - 1) << shift_) | (motionTableEntry_ << 1) | 1));
    for (size_t i = 0; i < item.table.size(); ++i) {
        // Each offset takes 15 bits, low byte first, and the top bit of the second byte marks the
        // last one: {-1, 300} becomes FF 7F 2C 81. The mark is always sent, as SetMotionTable
        // refuses empty tables.
        const unsigned v = static_cast<unsigned>(item.table[i]) & 0x7FFF;
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>((v >> 8) | (i + 1 == item.table.size() ? 0x80 : 0)));
    }
    ++stats_.motionUpdates;
}

std::vector<uint8_t> DiffEncoder::EncodeFrame(const uint8_t* pixels, bool reset) {
    const long n = static_cast<long>(width_) * height_;
    std::vector<uint8_t> frame(pixels, pixels + n * pixelSize_);
    // Clearing the fourth byte in a copy of the picture lets pixels match model_ and refs_
    // whatever the caller had there.
    if (format_ == 1)
        for (long p = 0; p < n; ++p)
            frame[p * 4 + 3] = 0; // the decoder writes 0 there
    target_ = frame.data();
    if (reset)
        for (auto& r : refs_)
            std::fill(r.begin(), r.end(), 0);

    std::vector<uint8_t> out;
    for (int digit : pendingUpdates_)
        EmitMotionUpdate(out, digit);
    pendingUpdates_.clear();

    long pos = 0;
    while (pos < n) {
        if (skipUnchanged_ && setPositionAllowed_ && !reset) {
            long s = pos;
            // Jumped pixels already equal the target, so model_ needs no update for them. If all
            // 100 pixels of a frame are unchanged, the jump goes to 99 and that pixel follows as a
            // literal.
            while (s < n && Model(s) == Target(s))
                ++s;
            // The last pixel is always written: the frame is complete only when full.
            const long to = std::min(s, n - 1);
            if (to - pos >= 8) {
                FlushLiterals(out);
                EmitSetPosition(out, to);
                pos = to;
                continue;
            }
        }

        long best = 0;
        int bestIndex = -1, bestSlot = -1;
        for (size_t i = 0; i < entries_.size(); ++i) {
            const Entry& e = entries_[i];
            if (static_cast<int>(i) > mask_)
                break;
            if (e.type == 1 || e.type == 2) {
                long len = MatchLength(pos, e.digit, e.offset, MaxRun(e));
                // Only a strictly longer run wins, so on a tie the earlier entry or slot is kept.
                if (len > best) {
                    best = len;
                    bestIndex = static_cast<int>(i);
                    bestSlot = -1;
                }
            } else if (e.type == 8) {
                // Slots whose number does not fit above the index bits cannot be written: shift_ =
                // 6 leaves room for four.
                const int slots = std::min<int>(static_cast<int>(e.table.size()), std::min(9, (255 >> shift_) + 1));
                for (int s = 0; s < slots; ++s) {
                    long len = MatchLength(pos, e.digit, e.table[s], MaxRun(e));
                    if (len > best) {
                        best = len;
                        bestIndex = static_cast<int>(i);
                        bestSlot = s;
                    }
                }
            }
        }

        if (best >= 2) {
            FlushLiterals(out);
            if (bestSlot >= 0)
                EmitMotion(out, bestIndex, bestSlot, best);
            else
                EmitCopy(out, bestIndex, best);
            // model_ is updated only after the run is chosen and written, since MatchLength needs
            // the old pixels for digit 0 with an offset of 0 or more.
            std::memcpy(model_.data() + pos * pixelSize_, target_ + pos * pixelSize_, best * pixelSize_);
            stats_.longestRun = std::max<size_t>(stats_.longestRun, static_cast<size_t>(best));
            pos += best;
        } else {
            literals_.insert(literals_.end(), target_ + pos * pixelSize_, target_ + pos * pixelSize_ + literalSize_);
            std::memcpy(model_.data() + pos * pixelSize_, target_ + pos * pixelSize_, pixelSize_);
            if (++literalCount_ == 128)
                FlushLiterals(out);
            ++pos;
        }
    }
    FlushLiterals(out);

    // The decoder keeps its finished frame as reference 1.
    if (!refs_.empty()) {
        // The oldest reference makes way for the finished frame, so the count stays at
        // framesNeeded_ and digit 1 means the previous frame next time.
        refs_.pop_back();
        refs_.insert(refs_.begin(), model_);
    }
    // target_ points into the local frame, which ends with this call.
    target_ = nullptr;
    return out;
}

} // namespace vltest
