#pragma once
// DataLink: the link of a design item to data that another design (the source) computes:
// the source project, design and solution, the source's variable settings, and how the
// source is run. Setups (mesh links), domains and some boundary records embed one.
//
// Block keys (written into the caller's block, in this order; the caller chooses the block):
//   "LinkID"              int, the link's identifier (not exchanged in scripting mode)
//   "SourceProject"       text, path of the source project
//   "SourceDesign"        text, name of the source design
//   "SourceSoln"          text, name of the source setup or solution
//   "PathRelativeTo"      text, what a relative project path is relative to
//                         ("TargetProject" by default)
//   "ForceSourceToSolve"  bool, solve the source even when it has a solution
//   "PreservePartnerSoln" bool, keep the source's solution after the data was taken
//   "SourceParams"        function item, one named text argument per source variable
//                         (name=value text); written only when there is one
// Reading: the three source names are needed (a missing one gives io::kMissing, the member
// keeps its value); the others are optional; a value of the wrong kind gives io::kBadValue.
// The worst result is answered.
//
// Equality compares every field above, the identifier included. SetDefaults puts every
// field back to its default, the identifier included (id::invalidID).

#include <map>
#include <vector>

#include "basekit/AString.h"
#include "basekit/id/ID.h"
#include "basekit/io/CBlock.h"
#include "basekit/io/ReadError.h"
#include "setupregistry/LinkPropInfo.h"

class VariableValues;

class DataLink
{
public:
    static constexpr const char* kDefaultPathRelativeTo = "TargetProject";

    DataLink() = default;
    DataLink(const DataLink&) = default;
    DataLink& operator=(const DataLink&) = default;
    virtual ~DataLink() = default;

    // Exchanges the link's keys with block. values (may be null) are the variation the
    // exchange runs for; the base does not use them. In scripting mode the identifier is
    // not exchanged.
    virtual io::ReadError DoDataExchange(io::CBlock& block, bool reading, const VariableValues* values,
                                         bool scripting);
    // A new link of the same class and state; the caller owns it.
    virtual DataLink* Clone() const { return new DataLink(*this); }
    virtual bool operator==(const DataLink& other) const;
    bool operator!=(const DataLink& other) const { return !(*this == other); }
    // True when the link names a source project, design and solution. Each missing name is
    // posted as an error (setupmsg::kLinkNoProject, kLinkNoDesign, kLinkNoSolution) through
    // the calling thread's message manager.
    virtual bool IsValid() const;

    // Puts every field back to its default (identifier included).
    void SetDefaults() { *this = DataLink(); }
    // Appends the link's property information (one entry). design may be null.
    void GetLinkPropInfo(std::vector<LinkPropInfo>& infos, IDesignInstance* design) const;

    id::ID GetID() const { return m_ID; }
    void SetID(id::ID linkID) { m_ID = linkID; }
    const AString& GetSourceProject() const { return m_SourceProject; }
    void SetSourceProject(const AString& path) { m_SourceProject = path; }
    const AString& GetSourceDesign() const { return m_SourceDesign; }
    void SetSourceDesign(const AString& name) { m_SourceDesign = name; }
    const AString& GetSourceSolution() const { return m_SourceSolution; }
    void SetSourceSolution(const AString& name) { m_SourceSolution = name; }
    const AString& GetPathRelativeTo() const { return m_PathRelativeTo; }
    void SetPathRelativeTo(const AString& text) { m_PathRelativeTo = text; }
    bool GetForceSourceToSolve() const { return m_ForceSourceToSolve; }
    void SetForceSourceToSolve(bool force) { m_ForceSourceToSolve = force; }
    bool GetPreservePartnerSoln() const { return m_PreservePartnerSoln; }
    void SetPreservePartnerSoln(bool preserve) { m_PreservePartnerSoln = preserve; }
    // Source variable name -> value text (names ordered as given by std::map).
    const std::map<AString, AString>& GetSourceParams() const { return m_SourceParams; }
    void SetSourceParam(const AString& name, const AString& value) { m_SourceParams[name] = value; }
    void ClearSourceParams() { m_SourceParams.clear(); }

private:
    std::map<AString, AString> m_SourceParams;
    AString m_SourceProject;
    AString m_SourceDesign;
    AString m_SourceSolution;
    AString m_PathRelativeTo = kDefaultPathRelativeTo;
    id::ID m_ID = id::invalidID;
    bool m_ForceSourceToSolve = false;
    bool m_PreservePartnerSoln = false;
};
