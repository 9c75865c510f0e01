#pragma once

// The node class exporter: turns a database node written in the text sources
// into the source text of a node class of its own, a declaration in the form
// the engine's headers use followed by its implementation, with one member
// per parameter and the node's current values as the members' defaults.
//
// Parameters are walked in stored order. Only nine value kinds can be
// expressed (narrow and wide strings, "real", "vec2", "vec3", "bool", "int",
// "uint" and "argb" colours, each by its exact class); any other parameter is
// left out of both parts without a message. Text is copied as it is: a quote
// or backslash in a string value is not escaped.
//
// Every line goes through the caller's text writer (tab indentation, CR LF,
// formatted lines cut after 510 characters), whose indentation should start
// at 0. Writing errors are the writer's. Allocates only temporary strings;
// formats through the text writers' shared buffer, so one thread at a time.
//
// Internal to the app library: the "dbdef" export writes through it.

#include "database/DBNodePtr.h"
#include "foundation/String.h"
#include "foundation/TextWriter.h"
#include "foundation/Variant.h"

namespace vost {

/// The class declaration of `className` with one member per expressible
/// parameter of `node` (none for a null node).
void WriteClassDeclaration(CTextWriter& writer, const CDBNodePtr& node, const char* className);

/// The class's registration under the serialisation tag `tag` (at most four
/// characters) and the kind name, then its constructor giving every
/// expressible parameter its current value as the default.
void WriteClassImplementation(CTextWriter& writer, const CDBNodePtr& node, const char* className, const char* tag,
                              const char* kindName);

/// The member line of one parameter: its type padded to 16 and its name.
/// Nothing for a null value or a kind outside the nine.
void WriteParamDeclaration(CTextWriter& writer, const CVariant* value, const char* name);

/// The constructor line that binds one parameter with its default. Nothing
/// for a null value or a kind outside the nine.
void WriteParamDefault(CTextWriter& writer, const CVariant* value, const char* name);

/// The member type for the value's exact kind ("String", "Real", ...), or ""
/// for null and every other kind.
const char* GetParamTypeName(const CVariant* value);

/// The value as source text ("\"text\"", "REAL( 0.500000 )", "-1", ...), or
/// an empty string for null and kinds outside the nine.
String GetParamDefaultText(const CVariant* value);

/// `text` followed by spaces up to `width` characters; unchanged when it is
/// that long already.
String PadRight(const String& text, i32 width);

}  // namespace vost
