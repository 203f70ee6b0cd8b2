/*
 * Encodes the name and the value separately before joining them, so the only bare "=" in a pair is
 * the separator.
 */
#include "Classes/sharing/oauth/Oa1RequestParameter.h"

#include "Classes/sharing/oauth/Oa1URLEncoding.h"
#include "Classes/Namespace.h"

namespace velora::app {

std::string Oa1RequestParameter::URLEncodedName() const { return Oa1URLEncoding::URLEncodedString(name_); }

std::string Oa1RequestParameter::URLEncodedValue() const { return Oa1URLEncoding::URLEncodedString(value_); }

std::string Oa1RequestParameter::URLEncodedNameValuePair() const { return URLEncodedName() + "=" + URLEncodedValue(); }

}  // namespace velora::app
