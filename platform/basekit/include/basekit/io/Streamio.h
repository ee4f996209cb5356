#pragma once
// Records: objects that exchange their fields with blocks.
//
// CStreamio_item_object is a record that lives as ONE item of a block (usually a function item
// such as Entry(1, 'a', key=2)): it builds that item (BlockItem()) and reads itself back from it
// (BlockItem(item)). Its stream form is the item's line.
//
// CStreamio_block_object is a record that lives as a sub-block named GetItemName(). It has one
// DoDataExchange(block, reading) for both directions; Read/Write run it on a block's own
// items, ReadBlockItem/WriteBlockItem on the sub-block named after the record. Its stream and
// packed forms are the block text of that sub-block.
//
// The read status of a block object combines (worst first: -1, -2, 2, 1, 0) every result given
// to RecordError and every result of Read; it is never reset except by ClearReadStatus.

#include "basekit/AString.h"
#include "basekit/io/CBlock.h"
#include "basekit/io/ReadError.h"
#include "basekit/io/StreamioObject.h"

#include <memory>

namespace io
{

class CStreamio_item_object : public virtual CStreamio_object
{
public:
    // Name of the item (or sub-block) the record is stored as.
    virtual AString GetItemName() const = 0;
    // Write form: a new item named GetItemName() holding the record.
    virtual CBlock_ptr<CBlock_item> BlockItem() const = 0;
    // Read form: takes the record from item; false when it cannot.
    virtual bool BlockItem(const CBlock_item& item) = 0;

    // Stream form: the item as written inside a block (one line for function items).
    bool read(CAbstract_istream& in) override;
    bool write(CAbstract_ostream& out) const override;
};

class CStreamio_block_object : public CStreamio_item_object
{
public:
    CStreamio_block_object() = default;
    CStreamio_block_object(const CStreamio_block_object& other);
    CStreamio_block_object& operator=(const CStreamio_block_object& other);
    ~CStreamio_block_object() override;

    AString GetItemName() const override = 0;
    // Exchanges the record's fields with block: reading true takes them from the block, false
    // appends them. Returns the combined result of the keys.
    virtual ReadError DoDataExchange(CBlock& block, bool reading) = 0;

    // Reads the record from block's own items (DoDataExchange reading). The result is recorded;
    // an io::ReadError thrown by a required key is caught, recorded and returned.
    virtual ReadError Read(const CBlock& block);
    // Appends the record's fields to block's own items.
    virtual void Write(CBlock& block) const;
    // Reads from the sub-block of parent named GetItemName(); kMissing (recorded) when absent.
    ReadError ReadBlockItem(const CBlock& parent);
    // Appends a sub-block named GetItemName() holding the record.
    void WriteBlockItem(CBlock& parent) const;

    // CStreamio_item_object: the item is a sub-block named GetItemName().
    CBlock_ptr<CBlock_item> BlockItem() const override;
    bool BlockItem(const CBlock_item& item) override;
    using CStreamio_item_object::BlockItem;

    // Stream form: the block text of the record's sub-block. read takes the next block (any
    // name) and is true when it parsed and the read result is not negative.
    bool read(CAbstract_istream& in) override;
    bool write(CAbstract_ostream& out) const override;
    // Packed form: the block text of the record's sub-block.
    bool Unpack(const AString& text) override;

    // Script arguments kept with the record (an empty block until set).
    virtual void SetScriptArgBlock(const CBlock& block);
    virtual const CBlock& GetScriptArgBlock() const;
    virtual void SetIsInScripting(bool inScripting) { m_IsInScripting = inScripting; }
    bool IsInScripting() const { return m_IsInScripting; }

    // Read status.
    ReadError GetReadStatus() const { return m_ReadStatus; }
    void RecordError(ReadError error) { m_ReadStatus += error; }
    void RecordError(int error) { m_ReadStatus += error; }
    void ClearReadStatus() { m_ReadStatus.Clear(); }

private:
    std::unique_ptr<CBlock> m_ScriptArgs;
    CReadError m_ReadStatus;
    bool m_IsInScripting = false;
};

} // namespace io
