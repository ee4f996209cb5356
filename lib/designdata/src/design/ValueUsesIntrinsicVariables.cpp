#include "designdata/design/ValueUsesIntrinsicVariables.h"

#include "basekit/value/Value.h"

#include <algorithm>

namespace
{
bool Listed(const std::vector<AString>& list, const AString& name)
{
    return std::any_of(list.begin(), list.end(),
                       [&](const AString& n) { return n.CompareNoCase(name) == 0; });
}

void Collect(const ValueBase* node, std::vector<AString>& names, const std::vector<AString>* allowed,
             int depth)
{
    // Trees are depth-limited when parsed; the guard keeps a hostile tree from recursing on.
    if (!node || depth > val::kMaxTreeDepth + 1)
    {
        return;
    }
    if (const auto* label = dynamic_cast<const val::Label*>(node))
    {
        if (label->GetTarget() == val::Label::Target::kIntrinsic &&
            !(allowed && Listed(*allowed, label->GetName())) && !Listed(names, label->GetName()))
        {
            names.push_back(label->GetName());
        }
        return;
    }
    if (const auto* value = dynamic_cast<const Value*>(node))
    {
        Collect(value->GetValueBase(), names, allowed, depth + 1);
        return;
    }
    for (size_t i = 0; i < node->GetChildCount(); ++i)
    {
        Collect(node->GetChild(i), names, allowed, depth + 1);
    }
}
} // namespace

bool ValueUsesIntrinsicVariables(const Value& value, std::vector<AString>& names,
                                 const std::vector<AString>* allowed)
{
    const size_t before = names.size();
    Collect(value.GetValueBase(), names, allowed, 0);
    return names.size() > before;
}
