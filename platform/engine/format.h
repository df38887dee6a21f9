#pragma once
// The byte layouts of the engine's files, named once for the readers and the writers:
// the table (DBF) header and its field descriptors, the memo (FPT) header and blocks,
// and the compound index (CDX) file header, tag headers and node headers.
// Offsets are in bytes from the start of the header, descriptor, block or page named.

#include <cstdint>

namespace engine::fmt {

// ---------------------------------------------------------------------------
// Table (.DBF)
//
//   0   version            1 byte    0x03 without memo, 0xF5 with memo
//   1   date of update     3 bytes   years since 1900, month, day
//   4   record count       LE uint32
//   8   header length      LE uint16: where the records begin (the 0x0D terminator and
//                                     any padding after it included)
//   10  record length      LE uint16 including the deletion byte
//   28  flags              1 byte    0x01 structural CDX, 0x02 memo
//   29  code-page mark     1 byte
//   32  field descriptors  32 bytes each, then 0x0D; then padding up to the header length
//                          (none in the tables we write, a 0x00 from Clipper-family engines,
//                          the 263-byte backlink area of Visual FoxPro, or more)
//   then the records (first byte ' ' live or '*' deleted), then 0x1A
namespace dbf {
constexpr int kVersion = 0;
constexpr int kDate = 1;
constexpr int kDateLen = 3;
constexpr int kCount = 4;
constexpr int kHeaderLen = 8;
constexpr int kRecordLen = 10;
constexpr int kFlags = 28;
constexpr int kCodePage = 29;
constexpr int kFixedSize = 32; // the fixed part; the first field descriptor follows
constexpr int kFieldsAt = 32;
constexpr int kFieldSize = 32;
constexpr int kMaxFields = 255;
constexpr int kMinHeaderLen = kFieldsAt + kFieldSize + 1; // one field and the terminator
constexpr int kMaxDescribed = kFieldsAt + kFieldSize * kMaxFields + 1; // the most fields and the terminator

constexpr uint8_t kVersionPlain = 0x03;
constexpr uint8_t kVersionMemo = 0xF5;
constexpr uint8_t kFlagCdx = 0x01;
constexpr uint8_t kFlagMemo = 0x02;
constexpr uint8_t kCodePage1250 = 0xC8;
constexpr uint8_t kTerminator = 0x0D;
constexpr uint8_t kEndMark = 0x1A;
constexpr char kLive = ' ';
constexpr char kDeleted = '*';

// Field descriptor, kFieldSize bytes:
//   0 name (11 bytes, NUL padded), 11 type, 12 displacement (LE uint32),
//   16 length, 17 decimals, 18 flags, the rest zero.
namespace field {
constexpr int kName = 0;
constexpr int kNameSize = 11;
constexpr int kNameMax = 10;
constexpr int kType = 11;
constexpr int kDisplacement = 12;
constexpr int kLen = 16;
constexpr int kDecimals = 17;
constexpr int kFlags = 18;
} // namespace field
} // namespace dbf

// ---------------------------------------------------------------------------
// Memo (.FPT)
//
//   header (kHeaderSize bytes): 0 next free block (BE uint32), 6 block size (BE uint16)
//   a memo at block * block size: 0 type (BE uint32), 4 length (BE uint32), 8 data;
//   it occupies whole blocks.
namespace fpt {
constexpr int kNextFree = 0;
constexpr int kBlockSize = 6;
constexpr int kHeaderSize = 512;
constexpr int kHeadRead = 8; // the bytes of the header a reader needs
namespace block {
constexpr int kType = 0;
constexpr int kLength = 4;
constexpr int kData = 8; // the block head's size
} // namespace block
constexpr uint32_t kTypeBinary = 0;
constexpr uint32_t kTypeText = 1;
} // namespace fpt

// ---------------------------------------------------------------------------
// Compound index (.CDX)
//
// kPage-byte pages. The file begins with the header of the tag list (kHeaderSize bytes,
// the second page its expression pool); the tag list is a tag whose keys are the tag
// names and whose "record numbers" are the offsets of the tags' own headers.
//
// Tag header (also the file header at offset 0), kHeaderSize bytes:
//   0x00 root page (LE)       0x04 free-page list (LE)   0x08 update counter
//   0x0C key length (LE 16)   0x0E options               0x0F signature
//   0x1F6 descending (LE 16)  0x1F8/0x1FA FOR expression position/length (LE 16)
//   0x1FC/0x1FE key expression position/length (LE 16); the pool at 0x200.
// In the FILE header bytes 8-11 are the change counter of the whole file, big-endian,
// bumped under the index write lock on every write of any tag; readers read it with the
// free-page pointer in one kFileStampLen read from kFileStamp.
namespace cdx {
constexpr int kPage = 512;
constexpr int kHeaderSize = 1024;
constexpr int kTagListAt = 2 * kPage; // the tag list's first page in files we write
constexpr int kFirstPage = 2 * kPage; // no page lies inside the file header
constexpr uint32_t kNone = 0xFFFFFFFFu; // no sibling
constexpr int kMaxKeyLen = 240;
constexpr int kTagNameLen = 10;

namespace tag {
constexpr int kRoot = 0x00;
constexpr int kFreeList = 0x04;
constexpr int kCounter = 0x08;
constexpr int kKeyLen = 0x0C;
constexpr int kOptions = 0x0E;
constexpr int kSignature = 0x0F;
constexpr int kDescending = 0x1F6;
constexpr int kForPos = 0x1F8;
constexpr int kForLen = 0x1FA;
constexpr int kKeyPos = 0x1FC;
constexpr int kKeyExprLen = 0x1FE;
constexpr int kPool = 0x200;
constexpr int kPoolSize = kHeaderSize - kPool;
constexpr int kHeadRead = kKeyLen; // root, free list and counter
} // namespace tag

// File header bytes 0x10-0x17 are not part of any tag's data, but other engines of the
// format fill them: one writes its header length (LE 16) at 0x10, its page length (LE 16)
// at 0x12 and its signature "RCHB" at 0x14 whenever it creates or rebuilds an index.
// They are read (a page length other than ours is refused) and left as they stand.
//
// Bytes 0x18-0x1F hold the mark of a change in progress: the signature kMarkSig at
// kMarkSigAt, then the record number of the change (LE) at kPending; set under the index
// write lock before a record and its keys change, zeroed when both are done. Without
// the signature the bytes are no mark, whatever they hold.
//
// Earlier releases kept the record number of the mark (LE) at kOldPending, with nothing
// after it: a non-zero number there without another engine's signature beside it is a
// change that one of those left unfinished.
namespace file {
constexpr int kOldPending = 0x10;
constexpr int kHeaderLen = 0x10; // another engine's header length (LE 16)
constexpr int kPageLen = 0x12; // another engine's page length (LE 16)
constexpr int kOtherSigAt = 0x14; // the signature beside them
constexpr char kOtherSig[4] = {'R', 'C', 'H', 'B'};
constexpr int kMarkSigAt = 0x18;
constexpr char kMarkSig[4] = {'Z', 'M', 'N', 'A'};
constexpr int kPending = 0x1C;
constexpr int kMarkLen = 8; // signature and record number
constexpr int kCounter = tag::kCounter; // big-endian change counter of the whole file
constexpr int kFileStamp = tag::kFreeList; // free-page list and counter, read together
constexpr int kFileStampLen = 8;
} // namespace file

// Options (tag header byte kOptions).
constexpr uint8_t kOptUnique = 0x01;
constexpr uint8_t kOptFor = 0x08;
constexpr uint8_t kOptCompact = 0x20;
constexpr uint8_t kOptCompound = 0x40;
constexpr uint8_t kOptStructural = 0x80;
constexpr uint8_t kSignatureValue = 1;

// Node attributes.
constexpr uint16_t kAttrIndex = 0;
constexpr uint16_t kAttrRoot = 1;
constexpr uint16_t kAttrLeaf = 2;
constexpr uint16_t kAttrRootLeaf = 3;

// Node header, common to interior and leaf pages (all LE):
//   0 attributes (16), 2 key count (16), 4 left sibling (32), 8 right sibling (32).
namespace node {
constexpr int kAttr = 0;
constexpr int kCount = 2;
constexpr int kLeft = 4;
constexpr int kRight = 8;
} // namespace node

// Interior page: the node header, then entries of key, record number (BE 32) and child
// page (BE 32); each entry holds the highest key of its child.
namespace interior {
constexpr int kHeaderSize = 12;
constexpr int kEntryRec = 0; // after the key bytes
constexpr int kEntryChild = 4;
constexpr int kEntryTail = 8; // record number and child after the key
} // namespace interior

// Leaf page: the node header, then
//   12 free bytes (LE 16), 14 record-number mask (LE 32), 18 duplicate-count mask,
//   19 trailing-count mask, 20 record-number bits, 21 duplicate-count bits,
//   22 trailing-count bits, 23 bytes per entry descriptor;
// descriptors grow from kHeaderSize, key bytes from the page's end backwards.
namespace leaf {
constexpr int kFree = 12;
constexpr int kRecMask = 14;
constexpr int kDupMask = 18;
constexpr int kTrailMask = 19;
constexpr int kRecBits = 20;
constexpr int kDupBits = 21;
constexpr int kTrailBits = 22;
constexpr int kEntryBytes = 23;
constexpr int kHeaderSize = 24;
constexpr int kArea = kPage - kHeaderSize;
} // namespace leaf
} // namespace cdx

} // namespace engine::fmt
