#include "basekit/io/Streamio.h"

#include "basekit/io/TokenStream.h"

namespace io
{

// ---------------------------------------------------------------------------------------------
// CStreamio_object

AString CStreamio_object::Pack(int flags, int precision) const
{
    CToken_ostring out;
    out.Scientific(flags);
    out.SetPrecision(precision);
    write(out);
    return out.TakeString();
}

AString CStreamio_object::Pack() const
{
    return Pack(0, kDefaultDoublePrecision);
}

AString CStreamio_object::BinaryPack() const
{
    return Pack(kScientificFlag, 16);
}

bool CStreamio_object::Unpack(const AString& text)
{
    CToken_istring in(text);
    return read(in);
}

size_t CStreamio_object::BinarySize() const
{
    return Pack().size();
}

AString Pack(const CStreamio_object& object, int flags, int precision)
{
    return object.Pack(flags, precision);
}

bool Unpack(const AString& text, CStreamio_object& object)
{
    return object.Unpack(text);
}

// ---------------------------------------------------------------------------------------------
// CStreamio_item_object

bool CStreamio_item_object::read(CAbstract_istream& in)
{
    CBlockItemPtr item;
    if (!in.ReadItem(item))
        return false;
    return BlockItem(*item);
}

bool CStreamio_item_object::write(CAbstract_ostream& out) const
{
    CBlockItemPtr item = BlockItem();
    if (!item)
        return false;
    out.WriteItem(*item);
    return out.good();
}

// ---------------------------------------------------------------------------------------------
// CStreamio_block_object

CStreamio_block_object::CStreamio_block_object(const CStreamio_block_object& other)
    : CStreamio_object(other), CStreamio_item_object(other),
      m_ScriptArgs(other.m_ScriptArgs ? std::make_unique<CBlock>(*other.m_ScriptArgs) : nullptr),
      m_ReadStatus(other.m_ReadStatus), m_IsInScripting(other.m_IsInScripting)
{
}

CStreamio_block_object& CStreamio_block_object::operator=(const CStreamio_block_object& other)
{
    if (this != &other)
    {
        m_ScriptArgs = other.m_ScriptArgs ? std::make_unique<CBlock>(*other.m_ScriptArgs) : nullptr;
        m_ReadStatus = other.m_ReadStatus;
        m_IsInScripting = other.m_IsInScripting;
    }
    return *this;
}

CStreamio_block_object::~CStreamio_block_object() = default;

ReadError CStreamio_block_object::Read(const CBlock& block)
{
    ReadError result = kNoError;
    try
    {
        // Reading leaves the block as it is (only its mutable found flag changes).
        result = DoDataExchange(const_cast<CBlock&>(block), true);
    }
    catch (ReadError thrown)
    {
        result = thrown;
    }
    RecordError(result);
    return result;
}

void CStreamio_block_object::Write(CBlock& block) const
{
    // Writing leaves the record as it is.
    const_cast<CStreamio_block_object*>(this)->DoDataExchange(block, false);
}

ReadError CStreamio_block_object::ReadBlockItem(const CBlock& parent)
{
    const CBlock* sub = parent.FindBlock(GetItemName());
    if (!sub)
    {
        RecordError(kMissing);
        return kMissing;
    }
    return Read(*sub);
}

void CStreamio_block_object::WriteBlockItem(CBlock& parent) const
{
    Write(parent.AddBlock(GetItemName()));
}

CBlock_ptr<CBlock_item> CStreamio_block_object::BlockItem() const
{
    auto block = std::make_shared<CBlock>(GetItemName());
    Write(*block);
    return block;
}

bool CStreamio_block_object::BlockItem(const CBlock_item& item)
{
    const CBlock* block = item.AsBlock();
    if (!block)
    {
        RecordError(kBadValue);
        return false;
    }
    return Read(*block) >= 0;
}

bool CStreamio_block_object::read(CAbstract_istream& in)
{
    CBlock block;
    if (!in.ReadBlock(block))
    {
        RecordError(kBadValue);
        return false;
    }
    return Read(block) >= 0;
}

bool CStreamio_block_object::write(CAbstract_ostream& out) const
{
    CBlock block(GetItemName());
    Write(block);
    out.WriteBlock(block);
    return out.good();
}

bool CStreamio_block_object::Unpack(const AString& text)
{
    CBlock block;
    if (!CBlock::FromText(text, block))
    {
        RecordError(kBadValue);
        return false;
    }
    return Read(block) >= 0;
}

void CStreamio_block_object::SetScriptArgBlock(const CBlock& block)
{
    m_ScriptArgs = std::make_unique<CBlock>(block);
}

const CBlock& CStreamio_block_object::GetScriptArgBlock() const
{
    static const CBlock kEmpty;
    return m_ScriptArgs ? *m_ScriptArgs : kEmpty;
}

} // namespace io
