#pragma once
// Loading a kernel wrapper library.
//
// A kernel library is loaded by absolute path only, never through a search path: the
// library folder is the build's (or installation's) library folder, fixed when the program
// is built; the environment variable "QX_KERNEL_LIBRARY_DIR" may name another absolute
// folder. The library stays loaded for the life of the program; loading the same path again
// answers the same factory.

#include "basekit/AString.h"

class INativeKernelFactory;

class CKernelLibrary
{
public:
    // The folder kernel libraries are loaded from (absolute).
    static AString GetLibraryFolder();
    // The path of the named library ("Halvex": <folder>/libHalvex.so).
    static AString GetLibraryPath(const AString& name);
    // The factory of the library at path; null with the reason in error when the path is
    // not absolute, the library is missing or exports no factory.
    static INativeKernelFactory* Load(const AString& path, AString& error);
    // Load(GetLibraryPath(name)).
    static INativeKernelFactory* LoadByName(const AString& name, AString& error);
};
