#pragma once
// OperationIdentityTranslationEvaluationContext: the evaluation pass in which a history read
// from an older project format is re-evaluated. It carries, per operation ID, the translation
// data read with that project, from which an operation rebuilds its identity. The context
// keeps its own copy of the table; the records stay owned by the reader, which deletes them
// after the pass.

#include "geometrycore/COperationEvaluationContext.h"

#include <cstdint>
#include <map>

// The translation data of one operation's identity as an older project stored it (the kinds
// of identity that carry such data derive from it).
class OperationIdentityTranslationHelper
{
public:
    virtual ~OperationIdentityTranslationHelper() = default;
};

class OperationIdentityTranslationEvaluationContext : public COperationEvaluationContext
{
public:
    using TranslationTable = std::map<std::int32_t, const OperationIdentityTranslationHelper*>;

    // The pass records no edited operations, reports failures and takes the instance's
    // variable values; kernelUpgrade: the model was stored under an older kernel.
    OperationIdentityTranslationEvaluationContext(const TranslationTable& table,
                                                  CGeometryManagerInstance* instance,
                                                  bool recordEditedOperations, bool kernelUpgrade)
        : COperationEvaluationContext(instance, recordEditedOperations, kernelUpgrade, true, true),
          m_Table(table)
    {
    }
    ~OperationIdentityTranslationEvaluationContext() override { m_Table.clear(); }

    // Replaces the table by a copy of this context's one.
    void GetTranslationTable(TranslationTable& table) const { table = m_Table; }

private:
    TranslationTable m_Table;
};
