// Reading the CID of each glyph of a CID-keyed CFF font program.

#include <cstring>

#include "platform/pdf/font_face.h"

namespace pdf::fontdetail {

namespace {

// Finds the CID of each glyph by walking a CFF table from its header over the Name INDEX into the
// Top DICT, then to the charset that DICT points at. The result is indexed by glyph id; an empty
// one stands for a broken program as well as for a name-keyed font or a predefined charset. Reads
// through Reader are bounds-checked and clear a flag that stays cleared, so a loop can read many
// values and test once, while the DICT walk indexes the bytes directly and checks each operand's
// length itself.
struct Reader {
    const uint8_t* p;
    size_t n;
    bool ok = true;
    uint32_t u(size_t at, int size) {
        if (at + size_t(size) > n || size < 1 || size > 4) {
            ok = false;
            return 0;
        }
        uint32_t v = 0;
        for (int i = 0; i < size; ++i) v = (v << 8) | p[at + size_t(i)];
        return v;
    }
};

// An INDEX at `at`: its item count, data start and end; false when broken.
bool read_index(Reader& r, size_t at, uint32_t& count, std::vector<uint32_t>& offsets, size_t& data, size_t& end) {
    count = r.u(at, 2);
    if (!r.ok) return false;
    offsets.clear();
    if (count == 0) {
        data = end = at + 2;
        return true;
    }
    const int off_size = int(r.u(at + 2, 1));
    if (!r.ok || off_size < 1 || off_size > 4) return false;
    const size_t table = at + 3;
    offsets.reserve(count + 1);
    // An INDEX holds one offset more than it has items: the last one marks where the data ends.
    for (uint32_t i = 0; i <= count; ++i) offsets.push_back(r.u(table + size_t(i) * size_t(off_size), off_size));
    if (!r.ok || offsets.front() != 1) return false;
    // With at = 10, two items and one-byte offsets, the table is at 13 and data is 15, so offset 1
    // names byte 16, the first after the table.
    data = table + size_t(count + 1) * size_t(off_size) - 1;  // offsets are 1-based
    end = data + offsets.back();
    return end <= r.n;
}

}  // namespace

std::vector<uint16_t> cff_cids(const uint8_t* p, size_t n) {
    Reader r{p, n};
    if (n < 4) return {};
    const size_t hdr = r.u(2, 1);
    uint32_t count = 0;
    std::vector<uint32_t> offs;
    size_t data = 0, end = 0;
    if (!read_index(r, hdr, count, offs, data, end)) return {};  // Name INDEX
    // The end of one INDEX is the start of the next; it is passed in by value and comes back as
    // the new end.
    if (!read_index(r, end, count, offs, data, end) || count < 1) return {};  // Top DICT INDEX
    const size_t dict = data + offs[0], dict_end = data + offs[1];
    // read_index() checks the last offset only, so the first item's own bounds are checked here.
    if (dict_end > n || dict > dict_end) return {};

    // Walk the Top DICT: operands are numbers, operators 0..21 (12 escapes).
    bool ros = false;
    long charset = 0, charstrings = -1;
    std::vector<double> operands;
    for (size_t i = dict; i < dict_end;) {
        const uint8_t b = p[i];
        if (b <= 21) {
            int op = b;
            ++i;
            if (b == 12) {
                if (i >= dict_end) return {};
                // The bytes 12 30 become 1230, which cannot clash with a one-byte operator.
                op = 1200 + p[i++];
            }
            if (op == 1230) ros = true;
            if (op == 15 && !operands.empty()) charset = long(operands.back());
            if (op == 17 && !operands.empty()) charstrings = long(operands.back());
            operands.clear();
        } else if (b == 28) {
            if (i + 3 > dict_end) return {};
            operands.push_back(int16_t((p[i + 1] << 8) | p[i + 2]));
            i += 3;
        } else if (b == 29) {
            if (i + 5 > dict_end) return {};
            operands.push_back(int32_t((uint32_t(p[i + 1]) << 24) | (uint32_t(p[i + 2]) << 16) | (uint32_t(p[i + 3]) << 8) | p[i + 4]));
            i += 5;
        } else if (b == 30) {
            ++i;  // a real: nibbles up to 0xf (only its length matters here)
            while (i < dict_end && (p[i] & 0x0F) != 0x0F && (p[i] >> 4) != 0x0F) ++i;
            ++i;
            operands.push_back(0);
        } else if (b >= 32 && b <= 246) {
            // One byte holds -107 to 107: 139 stands for 0.
            operands.push_back(int(b) - 139);
            ++i;
        } else if (b >= 247 && b <= 250) {
            if (i + 2 > dict_end) return {};
            // Two bytes, 108 to 1131: 247 0 gives 108.
            operands.push_back((int(b) - 247) * 256 + p[i + 1] + 108);
            i += 2;
        } else if (b >= 251 && b <= 254) {
            if (i + 2 > dict_end) return {};
            // The negative counterpart: 251 0 gives -108.
            operands.push_back(-(int(b) - 251) * 256 - p[i + 1] - 108);
            i += 2;
        } else {
            return {};
        }
    }
    if (!ros || charstrings <= 0 || charset <= 2) return {};  // name-keyed, or a predefined charset
    uint32_t glyphs = 0;
    if (!read_index(r, size_t(charstrings), glyphs, offs, data, end) || glyphs == 0) return {};

    std::vector<uint16_t> cids(glyphs, 0);
    size_t at = size_t(charset);
    const uint32_t format = r.u(at++, 1);
    // The charset leaves out glyph 0, which keeps CID 0.
    uint32_t gid = 1;
    if (format == 0) {
        for (; gid < glyphs && r.ok; ++gid, at += 2) cids[gid] = uint16_t(r.u(at, 2));
    } else if (format == 1 || format == 2) {
        const int left_size = format == 1 ? 1 : 2;
        while (gid < glyphs && r.ok) {
            const uint32_t first = r.u(at, 2);
            const uint32_t left = r.u(at + 2, left_size);
            at += 2 + size_t(left_size);
            // A range with first 10 and left 3 gives CIDs 10 to 13 to four glyphs; one running
            // past the last glyph is cut there.
            for (uint32_t k = 0; k <= left && gid < glyphs; ++k) cids[gid++] = uint16_t(first + k);
        }
    } else {
        return {};
    }
    if (!r.ok) return {};
    return cids;
}

}  // namespace pdf::fontdetail
