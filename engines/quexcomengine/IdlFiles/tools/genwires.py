#!/usr/bin/env python3
"""Generates the C++ of the engine's RPC interfaces from their wire tables.

For each table <Interface>.wires it writes, into the output folder:
  <Interface>.h             the interface, its proxy, its stub template (dispatch) and its
                            wire table (QuexWire::WireInterface)
  <Interface>.cpp           the proxy's methods and the wire table's entries
  <Interface>Conformance.h  a recording implementation that checks every argument it receives
                            against the sample values of its wire and key, and a driver that
                            calls every wire with those values and checks what comes back

Table format (one method a line, '#' starts a comment):
  interface <Name>
  factory <proxy/stub factory name>
  id <interface identifier>
  <wire> <method> oneway|twoway [<key>:<kind>:<direction>:<name> ...]
kinds: int long bool double string block iface; directions: in out inout.
Only the Python standard library is used.
"""

import re
import sys
from pathlib import Path

KINDS = {"int", "long", "bool", "double", "string", "block", "iface"}
DIRS = {"in", "out", "inout"}
IDENT = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")


class TableError(Exception):
    pass


class Arg:
    def __init__(self, key, kind, direction, name):
        self.key, self.kind, self.dir, self.name = key, kind, direction, name


class Method:
    def __init__(self, wire, position, name, oneway, args):
        self.wire, self.position, self.name, self.oneway, self.args = wire, position, name, oneway, args


class Table:
    def __init__(self, name, factory, iid, methods):
        self.name, self.factory, self.iid, self.methods = name, factory, iid, methods

    @property
    def base(self):
        return self.name[1:]


def parse(path):
    name = factory = None
    iid = None
    methods = []
    wires = set()
    for lineno, raw in enumerate(path.read_text().splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        words = line.split()
        where = f"{path.name}:{lineno}"
        if words[0] == "interface":
            name = words[1]
        elif words[0] == "factory":
            factory = words[1]
        elif words[0] == "id":
            iid = int(words[1])
        else:
            if len(words) < 3:
                raise TableError(f"{where}: a method needs a wire, a name and a kind")
            wire = int(words[0])
            if wire <= 0 or wire in wires:
                raise TableError(f"{where}: wire {wire} is not positive or used twice")
            if methods and wire <= methods[-1].wire:
                raise TableError(f"{where}: wires must rise in declared order")
            if not IDENT.match(words[1]) or words[2] not in ("oneway", "twoway"):
                raise TableError(f"{where}: bad method name or kind")
            args = []
            keys = set()
            for spec in words[3:]:
                parts = spec.split(":")
                if len(parts) != 4:
                    raise TableError(f"{where}: argument '{spec}' is not key:kind:direction:name")
                key, kind, direction, aname = int(parts[0]), parts[1], parts[2], parts[3]
                if kind not in KINDS or direction not in DIRS or not IDENT.match(aname) or key in keys:
                    raise TableError(f"{where}: bad argument '{spec}'")
                if kind == "iface" and direction != "in":
                    raise TableError(f"{where}: interfaces travel in only")
                if words[2] == "oneway" and direction != "in":
                    raise TableError(f"{where}: a one-way method returns nothing")
                keys.add(key)
                args.append(Arg(key, kind, direction, aname))
            args.sort(key=lambda a: a.key)
            if [a.key for a in args] != list(range(len(args))):
                raise TableError(f"{where}: keys must be the positions 0..n-1")
            wires.add(wire)
            methods.append(Method(wire, len(methods), words[1], words[2] == "oneway", args))
    if not (name and factory and iid is not None and methods):
        raise TableError(f"{path.name}: interface, factory, id and methods are needed")
    if not name.startswith("I"):
        raise TableError(f"{path.name}: interface names start with I")
    return Table(name, factory, iid, methods)


IN_TYPES = {"int": "int", "long": "int", "bool": "bool", "double": "double", "string": "const AString&",
            "block": "const io::CBlock&", "iface": "IOrvaneCOMUnknown*"}
OUT_TYPES = {"int": "int&", "long": "int&", "bool": "bool&", "double": "double&", "string": "AString&",
             "block": "io::CBlock&"}
VALUE_TYPES = {"int": "int", "long": "int", "bool": "bool", "double": "double", "string": "AString",
               "block": "io::CBlock", "iface": "IOrvaneCOMUnknown*"}
DEFAULTS = {"int": " = 0", "long": " = 0", "bool": " = false", "double": " = 0.0", "string": "", "block": "",
            "iface": " = nullptr"}
KIND_ENUM = {"int": "kInt", "long": "kLong", "bool": "kBool", "double": "kDouble", "string": "kString",
             "block": "kBlock", "iface": "kInterface"}
DIR_ENUM = {"in": "kIn", "out": "kOut", "inout": "kInOut"}
SAMPLE = {"int": "SampleInt", "long": "SampleInt", "bool": "SampleBool", "double": "SampleDouble",
          "string": "SampleString", "block": "SampleBlock"}


def params(m, prefix=""):
    out = []
    for a in m.args:
        t = IN_TYPES[a.kind] if a.dir == "in" else OUT_TYPES[a.kind]
        out.append(f"{t} {prefix}{a.name}")
    return ", ".join(out)


def arg_names(m, prefix="a_"):
    return ", ".join(prefix + a.name for a in m.args)


def gen_header(t):
    L = []
    w = L.append
    w(f"// Generated from {t.name}.wires; do not edit.")
    w("#pragma once")
    w('#include "IdlFiles/WireTable.h"')
    w('#include "OrvaneCOM/OrvaneCOMInstanceCreator.h"')
    w('#include "OrvaneCOM/OrvaneCOMPacket.h"')
    w('#include "OrvaneCOM/OrvaneCOMProxy.h"')
    w('#include "OrvaneCOM/OrvaneCOMStub.h"')
    w('#include "rpcbridge/OrvaneCOM.h"')
    w("")
    w(f"class {t.name} : public virtual IInterfaceQueriable")
    w("{")
    w("public:")
    for m in t.methods:
        w(f"    // wire {m.wire}, {'one-way' if m.oneway else 'two-way'}")
        w(f"    virtual int {m.name}({params(m)}) = 0;")
    w("};")
    w("")
    w("namespace QuexWire")
    w("{")
    w(f"// The wire table of {t.name}.")
    w(f"extern const WireInterface k{t.name};")
    w("} // namespace QuexWire")
    w("")
    proxy = f"{t.base}Proxy"
    w(f"class {proxy} : public {t.name},")
    w(f"    public OrvaneCOMProxy<{proxy}>,")
    w(f"    public OrvaneCOMInstanceCreator<{proxy}>")
    w("{")
    w("public:")
    w(f"    static constexpr int kInterfaceID = {t.iid};")
    w(f'    static constexpr const char* kFactoryName = "{t.factory}";')
    for m in t.methods:
        w(f"    int {m.name}({params(m)}) override;")
    w("};")
    w("")
    stub = f"{t.base}Stub"
    w("template <class ThreadModel, class T>")
    w(f"class {stub} : public OrvaneCOMStub<ThreadModel, T>, public {t.name}")
    w("{")
    w("public:")
    w(f"    static constexpr int kInterfaceID = {t.iid};")
    w(f'    static constexpr const char* kFactoryName = "{t.factory}";')
    w("")
    w("    int Invoke(unsigned method, AString& reply, const AString& packet) override")
    w("    {")
    w("        OrvaneCOM::StubArguments args;")
    w("        if (!args.Unpack(packet))")
    w("            return OrvaneCOM::ZUL_TRANSPORT_ERROR;")
    w("        switch (method)")
    w("        {")
    for m in t.methods:
        w(f"        case {m.wire}:")
        w("        {")
        for a in m.args:
            w(f"            {VALUE_TYPES[a.kind]} a_{a.name}{DEFAULTS[a.kind]};")
        ifaces = [a for a in m.args if a.kind == "iface"]
        if ifaces:
            w("            OrvaneCOM::ReceivedInterfaces received;")
        for a in m.args:
            if a.dir == "out":
                continue
            if a.kind == "block":
                w(f"            if (!args.GetObject({a.key}, a_{a.name}))")
                w("                return OrvaneCOM::ZUL_TRANSPORT_ERROR;")
            elif a.kind != "iface":
                w(f"            args.Get({a.key}, a_{a.name});")
        for a in ifaces:
            w(f"            if (const int r = args.GetInterface({a.key}, *this, &a_{a.name}); r != OrvaneCOM::ZUL_OK)")
            w("                return r;")
            w(f"            received.Add(a_{a.name});")
        w("            args.Clear();")
        call = f"{m.name}({arg_names(m)})"
        if m.oneway:
            w(f"            (void){call};")
            w("            return OrvaneCOM::ZUL_OK;")
        else:
            w(f"            OrvaneCOM::StubReply out({call});")
            for a in m.args:
                if a.dir == "in":
                    continue
                if a.kind == "block":
                    w(f"            out.SetObject({a.key}, a_{a.name});")
                else:
                    w(f"            out.Set({a.key}, a_{a.name});")
            w("            reply = out.Pack();")
            w("            return OrvaneCOM::ZUL_OK;")
        w("        }")
    w("        default:")
    w("            reply = OrvaneCOM::NotSupportedReply();")
    w("            return OrvaneCOM::ZUL_NOTSUPPORTED;")
    w("        }")
    w("    }")
    w("};")
    return "\n".join(L) + "\n"


def gen_source(t):
    L = []
    w = L.append
    w(f"// Generated from {t.name}.wires; do not edit.")
    w(f'#include "IdlFiles/{t.name}.h"')
    w("")
    proxy = f"{t.base}Proxy"
    for m in t.methods:
        w(f"int {proxy}::{m.name}({params(m, 'a_')})")
        w("{")
        w("    OrvaneCOM::ProxyInUse use(*this);")
        w("    OrvaneCOM::CallPacket packet;")
        for a in m.args:
            if a.dir == "out":
                continue
            if a.kind == "block":
                w(f"    packet.AddObject({a.key}, a_{a.name});")
            elif a.kind == "iface":
                w(f"    if (const int r = packet.AddInterface({a.key}, a_{a.name}); r != OrvaneCOM::ZUL_OK)")
                w("        return r;")
            else:
                w(f"    packet.Add({a.key}, a_{a.name});")
        if m.oneway:
            w(f"    return OrvaneCOM::SendOneWay(*this, {m.wire}, packet);")
        else:
            outs = [a for a in m.args if a.dir != "in"]
            if not outs:
                w(f"    return OrvaneCOM::CallTwoWay(*this, {m.wire}, packet);")
            else:
                w(f"    return OrvaneCOM::CallTwoWay(*this, {m.wire}, packet, [&](const OrvaneCOM::ReplyPacket& in) {{")
                for a in outs:
                    if a.kind == "block":
                        w(f"        in.ReadObject({a.key}, a_{a.name});")
                    else:
                        w(f"        in.Read({a.key}, a_{a.name});")
                w("    });")
        w("}")
        w("")
    w("namespace QuexWire")
    w("{")
    w("namespace")
    w("{")
    for m in t.methods:
        if m.args:
            items = ", ".join(
                f'{{{a.key}, ArgKind::{KIND_ENUM[a.kind]}, ArgDir::{DIR_ENUM[a.dir]}, "{a.name}"}}' for a in m.args)
            w(f"const WireArg k{m.name}Args[] = {{{items}}};")
    w("const WireMethod kMethods[] = {")
    for m in t.methods:
        args = f"k{m.name}Args" if m.args else "nullptr"
        w(f'    {{{m.wire}, {m.position}, "{m.name}", {"true" if m.oneway else "false"}, {args}, {len(m.args)}}},')
    w("};")
    w("} // namespace")
    w(f'const WireInterface k{t.name}{{"{t.name}", "{t.factory}", {t.iid}, kMethods, {len(t.methods)}}};')
    w("} // namespace QuexWire")
    return "\n".join(L) + "\n"


def gen_conformance(t):
    L = []
    w = L.append
    w(f"// Generated from {t.name}.wires; do not edit.")
    w("#pragma once")
    w(f'#include "IdlFiles/{t.name}.h"')
    w('#include "IdlFiles/WireConformance.h"')
    w("")
    w("// Implements every method: checks each received argument against the sample of its wire")
    w("// and key, answers sample values in the returned arguments and the result of Result(wire).")
    w("template <class Base>")
    w(f"class {t.base}Recorder : public Base")
    w("{")
    w("public:")
    w("    QuexWire::WireCheck& GetWireCheck() { return m_Check; }")
    w("    virtual int Result(int /*wire*/) { return 0; }")
    w("    // Sees each interface argument before Result (valid until the call returns).")
    w("    virtual void Received(int /*wire*/, int /*key*/, IOrvaneCOMUnknown* /*object*/) {}")
    for m in t.methods:
        w(f"    int {m.name}({params(m, 'a_')}) override")
        w("    {")
        w(f'        QuexWire::WireCall call(m_Check, QuexWire::k{t.name}, {m.wire});')
        for a in m.args:
            if a.kind == "iface":
                w(f"        call.Interface({a.key}, a_{a.name});")
                w(f"        Received({m.wire}, {a.key}, a_{a.name});")
            elif a.dir == "in":
                w(f"        call.In({a.key}, a_{a.name});")
            elif a.dir == "out":
                w(f"        call.Out({a.key}, a_{a.name});")
            else:
                w(f"        call.InOut({a.key}, a_{a.name});")
        w(f"        return Result({m.wire});")
        w("    }")
    w("")
    w("private:")
    w("    QuexWire::WireCheck m_Check;")
    w("};")
    w("")
    w("// Calls every wire of target with the sample values and checks the results and the returned")
    w("// values; provider gives the interface arguments.")
    w(f"inline void Drive{t.name}({t.name}& target, QuexWire::WireCheck& check,")
    w("    const QuexWire::InterfaceProvider& provider, int expectedResult = 0)")
    w("{")
    w("    (void)provider;")
    for m in t.methods:
        w("    {")
        for a in m.args:
            if a.kind == "iface":
                w(f'        IOrvaneCOMUnknown* a_{a.name} = provider({m.wire}, {a.key}, "{a.name}");')
            elif a.dir == "out":
                w(f"        {VALUE_TYPES[a.kind]} a_{a.name}{DEFAULTS[a.kind]};")
            else:
                w(f"        {VALUE_TYPES[a.kind]} a_{a.name} = QuexWire::{SAMPLE[a.kind]}({m.wire}, {a.key});")
        w(f"        const int r = target.{m.name}({arg_names(m)});")
        w(f'        QuexWire::WireAnswer answer(check, QuexWire::k{t.name}, {m.wire}, r, expectedResult);')
        for a in m.args:
            if a.dir == "out":
                w(f"        answer.Out({a.key}, a_{a.name});")
            elif a.dir == "inout":
                w(f"        answer.InOut({a.key}, a_{a.name});")
        w("    }")
    w("}")
    return "\n".join(L) + "\n"


def write_if_changed(path, text):
    if path.exists() and path.read_text() == text:
        return
    path.write_text(text)


def main(argv):
    if len(argv) < 3:
        print("usage: genwires.py <output folder> <table.wires>...", file=sys.stderr)
        return 2
    out = Path(argv[1])
    out.mkdir(parents=True, exist_ok=True)
    try:
        for p in argv[2:]:
            t = parse(Path(p))
            if Path(p).stem != t.name:
                raise TableError(f"{p}: file name and interface name differ")
            write_if_changed(out / f"{t.name}.h", gen_header(t))
            write_if_changed(out / f"{t.name}.cpp", gen_source(t))
            write_if_changed(out / f"{t.name}Conformance.h", gen_conformance(t))
    except (TableError, ValueError, IndexError) as e:
        print(f"genwires: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
