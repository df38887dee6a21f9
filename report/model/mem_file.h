#pragma once
// CVQMemFile: the growable in-memory image in which a report definition is built
// before it is written and into which a stored one is read before it is parsed.
//
// Layout (little-endian): the head and the description as string values, then named
// sections back to back: the name (a string value), an int32 payload length, the
// payload. A string value is an int32 length and the bytes of the text; a text with
// sub-expression ranges is preceded by the block -1234, count, count pairs (start,
// length), -1234.
//
// Values go in and out at one position through the stream operators. Reading past the
// end, or after a section search that failed, delivers zeros and empty strings. Every
// length and count read from an image is checked against what remains of it: a
// damaged string value reads as an empty string and moves the position to the end,
// and a section search never steps outside the image. Such damage (a read past the end
// of the image, a damaged string value, a section whose stored length runs past the end)
// sets the state flag StateDamaged, which stays set until it is cleared; a missing
// section does not.

#include "report/values/reportkit_api.h"
#include "report/values/vq_string.h"

#include <cstdint>
#include <string>

class REPORTKIT_API CVQMemFile {
public:
    enum : std::uint32_t {
        StateSectionOpen = 0x10000,
        StateSearchFailed = 0x20000,
        StateDamaged = 0x40000,
    };

    explicit CVQMemFile(const vq_string& fileName = vq_string(""), const vq_string& head = vq_string("VQF"),
                        std::int32_t growStep = 4096);
    CVQMemFile(const CVQMemFile& other);
    CVQMemFile& operator=(const CVQMemFile& other);
    ~CVQMemFile();

    // ---- accessors ----
    void SetFileName(const vq_string& name);
    vq_string GetFileName() const;
    // The head and description that a later first BeginSection writes.
    void SetHead(const vq_string& head);
    void SetDescription(const vq_string& description);
    vq_string GetDescription() const;
    std::int32_t GetFileSize() const;
    std::int32_t Flush();
    void* GetMem();
    void SetRealloc(std::int32_t growStep);
    std::int32_t GetRealloc() const;
    std::uint32_t SetState(std::uint32_t state);
    std::uint32_t GetState() const;
    int SetStateFlag(std::uint32_t flags, int on);
    int IsStateFlagOn(std::uint32_t flags) const;
    // Bytes from the position to the end of the image; 0 while reads deliver zeros.
    // Readers bound their counts by it.
    std::int32_t GetRemaining() const;
    // The read and write position (bytes from the start of the image).
    std::int32_t GetPosition() const { return m_nPosition; }

    // The head stored in the image (the default head when it is empty); the head and
    // the description read become the object's. The position stays.
    vq_string GetHead();
    // The first n raw bytes of the image; bytes beyond its size come back as zeros.
    void GetHead(char* buffer, int n);

    // ---- raw transfer at the position ----
    int Write(void* p, int n);
    int Read(void* p, int n);
    void GetMem(void* p, std::int32_t n);

    CVQMemFile& operator<<(char v);
    CVQMemFile& operator<<(short v);
    CVQMemFile& operator<<(int v);
    CVQMemFile& operator<<(unsigned int v);
    CVQMemFile& operator<<(long v); // 4 bytes
    CVQMemFile& operator<<(unsigned long v); // 4 bytes
    CVQMemFile& operator<<(float v);
    CVQMemFile& operator<<(double v);
    CVQMemFile& operator<<(const vq_string& s);
    CVQMemFile& operator>>(char& v);
    CVQMemFile& operator>>(short& v);
    CVQMemFile& operator>>(int& v);
    CVQMemFile& operator>>(unsigned int& v);
    CVQMemFile& operator>>(long& v);
    CVQMemFile& operator>>(unsigned long& v);
    CVQMemFile& operator>>(float& v);
    CVQMemFile& operator>>(double& v);
    CVQMemFile& operator>>(vq_string& s);

    // ---- sections ----
    // Opens a section (closing an open one first); a fresh image gets its head and
    // description first. Answers 0.
    int BeginSection(const vq_string& name, int = 0);
    // Stores the payload length of the open section and answers it; 0 when no section
    // was open or its name no longer stands where it began.
    std::int32_t EndSection();
    // Moves to the payload of the named section and answers its payload length (at
    // most what remains); 0 when it is missing, and then reads deliver zeros until the
    // next search.
    std::int32_t FindSection(const vq_string& name);
    // The same for legacy images: one-byte names and int16 lengths from offset 16.
    // The length answered is also at most what remains.
    int FindSectionBas(char name);

    // ---- whole image ----
    // File names go to the system as the bytes they hold.
    // Loads a disk file as the image (bytes read, 0 when it cannot be read).
    std::int32_t Read(const vq_string& fileName);
    // Stores the image in a disk file (an empty name: the object's file name); with
    // mustExist the file must already exist. The image is written to a new file in
    // the same folder, which replaces the old one (keeping its permissions; a link
    // is followed) only once it stands complete, so a failure leaves the old file
    // whole. Devices and pipes are written in place. Bytes written, 0 on failure.
    std::int32_t Write(const vq_string& fileName, int mustExist = 0);
    std::int32_t SetMem(const void* p, std::int32_t n);
    int Clear(std::int32_t = 0);
    vq_string ReadFileDescription(const vq_string& fileName);
    int ReadFileType(const vq_string& fileName);

    static vq_string m_aDefaultHead; // "VeltronaReport"
    static int m_nHeadLen;

protected:
    void Put(const void* p, std::int32_t n);
    void Get(void* p, std::int32_t n);
    std::int32_t Resize(std::int32_t n, int = 0);

private:
    // The image written over the file itself (created when missing): its bytes, 0 failed.
    std::int32_t writeInPlace(const std::string& target) const;
    void putU32(std::uint32_t v);
    std::uint32_t getU32();
    // Reads the payload length of a section found (int32, or int16 for legacy images).
    std::int32_t foundLength(int width);
    // Marks the rest of the image as unreadable after a damaged value.
    void skipToEnd();

    vq_string m_aFileName;
    vq_string m_aHead;
    vq_string m_aDescription;
    char* m_pMemory = nullptr;
    std::int32_t m_nCapacity = 0;
    std::int32_t m_nSize = 0;
    std::int32_t m_nGrowStep = 4096;
    std::int32_t m_nPosition = 0;
    std::int32_t m_nSectionStart = 0;
    vq_string m_aSectionName;
    std::uint32_t m_nState = 0;
};
