#pragma once
// Results of reading records from blocks.
//
// 0 read, 1 not made, 2 missing, -2 not one of the enumeration's names, -1 bad value. When
// results are combined (CReadError +=) the worst one is kept, in the order
// 0 < 1 < 2 < -2 < -1. A required read of a missing key throws io::ReadError(io::kMissing).

namespace io
{

enum ReadError : int
{
    kNoError = 0,
    kNotMade = 1,
    kMissing = 2,
    kBadEnum = -2,
    kBadValue = -1,
};

// Severity rank of a result: 0, 1, 2 rank as themselves, -2 above them and -1 highest. Other
// codes rank between 2 and -2 (positive ones by value).
constexpr int ReadErrorRank(int error)
{
    if (error == kBadValue)
        return 1 << 30;
    if (error == kBadEnum)
        return (1 << 30) - 1;
    if (error < 0)
        return (1 << 30) - 2;
    return error < (1 << 29) ? error : (1 << 29);
}

// The worse of two results.
constexpr ReadError WorseReadError(int a, int b)
{
    return static_cast<ReadError>(ReadErrorRank(b) > ReadErrorRank(a) ? b : a);
}

// Accumulates results, keeping the worst.
class CReadError
{
public:
    constexpr CReadError() = default;
    constexpr CReadError(ReadError error) : m_Error(error) {}
    constexpr explicit CReadError(int error) : m_Error(static_cast<ReadError>(error)) {}

    constexpr CReadError& operator+=(ReadError error)
    {
        m_Error = WorseReadError(m_Error, error);
        return *this;
    }
    constexpr CReadError& operator+=(int error) { return *this += static_cast<ReadError>(error); }
    constexpr CReadError& operator+=(const CReadError& other) { return *this += other.m_Error; }
    // Keeps error only when it is a failure (negative): for records whose keys are all optional,
    // where a missing key (2) or an item that was not made (1) is no error.
    constexpr CReadError& AddFailure(ReadError error) { return error < 0 ? *this += error : *this; }

    constexpr operator ReadError() const { return m_Error; }
    constexpr ReadError Get() const { return m_Error; }
    constexpr bool IsOK() const { return m_Error == kNoError; }
    constexpr void Clear() { m_Error = kNoError; }

private:
    ReadError m_Error = kNoError;
};

} // namespace io
