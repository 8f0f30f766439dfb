// DeclarationSyntax: whether a declaration text a plug-in registers reads as the host language
// writes one, so that the IDE can take it apart into name, parameters and return type.
//
//   method, event, delegate:  Name [ "(" [ parameter { "," parameter } ] ")" ] [ "As" Type ]
//   parameter:                { ByRef | ByVal | Assigns | Optional | ParamArray | Extends }
//                             Name [ "(" { "," } ")" ] "As" Type [ "=" default ]
//   constant:                 Name [ "As" Type ] "=" value
//   property:                 Name, and a Type of its own
//   Type:                     Name { "." Name } [ "(" { "," } ")" ]
//
// Keywords are compared without regard to ASCII case; blanks are spaces and tabs. A Name is an
// ASCII letter, "_" or a byte of 0x80 and above, then any of those or digits.
#pragma once

#include <string>

enum class DeclarationKind { Method, Constant, Property };

// Empty when the text parses; otherwise what is wrong with it, as a short phrase
// ("the parameter \"x\" has no type").
std::string DeclarationProblem(const std::string& text, DeclarationKind kind);

// For a property: its name and its type, each checked as above.
std::string PropertyProblem(const std::string& name, const std::string& type);
