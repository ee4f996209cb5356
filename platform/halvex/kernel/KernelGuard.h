#pragma once
// Every entry of the kernel library runs its work through Guard: a kernel exception
// (Standard_Failure) or a standard one never leaves the library; the call answers its
// failure value and the reason is kept for GetLastError.

#include <Standard_Failure.hxx>

#include <exception>
#include <string>
#include <type_traits>

namespace halvex
{

// The reason of the last failure caught on this thread.
std::string& LastGuardError();

template <class Work, class Result> Result Guard(Work&& work, Result failure)
{
    try
    {
        return work();
    }
    catch (const Standard_Failure& failure_)
    {
        LastGuardError() = std::string("kernel failure: ") + failure_.GetMessageString();
    }
    catch (const std::exception& e)
    {
        LastGuardError() = std::string("failure: ") + e.what();
    }
    catch (...)
    {
        LastGuardError() = "unknown failure";
    }
    return failure;
}

template <class Work> void Guard(Work&& work)
{
    Guard(
        [&]
        {
            work();
            return true;
        },
        false);
}

} // namespace halvex
