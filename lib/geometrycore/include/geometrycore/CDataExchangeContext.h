#pragma once
// CDataExchangeContext: where the files beside a design's blocks live: the design's project
// folder and results folder (absolute) and the exchange method (0 none, 1 files are written
// and read). The folder of referenced kernel files, "NativeGeometryFiles", lies in the project
// folder.

#include "basekit/AString.h"

class CDataExchangeContext
{
public:
    CDataExchangeContext() = default;
    CDataExchangeContext(const AString& projectFolder, const AString& resultsFolder, int method)
        : m_ProjectFolder(projectFolder), m_ResultsFolder(resultsFolder), m_Method(method)
    {
    }

    const AString& GetProjectFolder() const { return m_ProjectFolder; }
    const AString& GetResultsFolder() const { return m_ResultsFolder; }
    int GetDataExchangeMethod() const { return m_Method; }
    // The project folder followed by "/NativeGeometryFiles"; empty without a project folder.
    AString GetNativeGeometryFilesDirectory() const;

    // Empties the native-geometry folder: only when it is an absolute folder inside the
    // project or results folder and not a link, and then only the regular files the body
    // writer made (extension ".qxb"), never recursively. Answers the number of files removed.
    int ClearNativeGeometryFiles() const;

private:
    AString m_ProjectFolder;
    AString m_ResultsFolder;
    int m_Method = 0;
};
