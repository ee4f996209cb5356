#pragma once
// The root faces of every RPC object.
//
// IInterfaceQueriable is the shared virtual base of every RPC object, so that one object can
// carry several RPC faces. Its query answers the object's face of the asked type, or null;
// the bases answer null, objects that hold a face outside their class tree override it.
// IOrvaneCOMUnknown is the face the RPC layer handles: reference counts, the object's instance
// identifier (unique per RPC object in the process), its interface identifier within its
// factory and the name of that factory.

#include "basekit/AString.h"

#include <typeinfo>

class CommMessage;
class IOrvaneCOMProxy;

class IInterfaceQueriable
{
public:
    virtual ~IInterfaceQueriable() = default;
    // The object's face of type `type`, or null.
    virtual void* QueryInterfaceType(const std::type_info& type)
    {
        (void)type;
        return nullptr;
    }
};

class IOrvaneUnknown : public virtual IInterfaceQueriable
{
};

class IOrvaneCOMUnknown : public virtual IInterfaceQueriable
{
public:
    virtual int FinalConstruct() = 0;
    virtual int AddRef() = 0;
    // ZUL_CLOSE when the last reference went away, else ZUL_OK.
    virtual int Release() = 0;
    virtual int GetInstanceID() const = 0;
    virtual int GetInterfaceID() const = 0;
    virtual AString GetProxyStubFactoryName() const = 0;
    virtual int FinalRelease() = 0;
};

// Receiver of transport events.
class IConnectionUser
{
public:
    virtual ~IConnectionUser() = default;
    virtual int EventHandler(CommMessage* message, long context, int event) = 0;
    virtual int ProcessMessageQueue(IOrvaneCOMProxy* proxy, int count) = 0;
};

// The face of type T of an object: a cast by run-time type, then the object's own query.
template <class T> T* OrvaneCOMFaceCast(IInterfaceQueriable* object)
{
    if (!object)
        return nullptr;
    if (T* face = dynamic_cast<T*>(object))
        return face;
    return static_cast<T*>(object->QueryInterfaceType(typeid(T)));
}
