/*
 * Saves a task to a keyed archive and restores it, field by field under matching keys. Writer and
 * reader must agree on the key and the coder type of each field, so a change on one side needs the
 * same change on the other. The payload goes through the unkeyed data slot instead.
 */
#include "support/foundation/SampleTask.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

void SampleTask::registerClass() { Archivable::registerClass<SampleTask>(kClassName); }

SampleTask::SampleTask(KeyedUnarchiver& coder)
    : name(coder.decodeObjectForKey("name").string()),
      chunk(coder.decodeInt32ForKey("chunk")),
      size(coder.decodeInt64ForKey("size")),
      done(coder.decodeBoolForKey("done")),
      progress(coder.decodeFloatForKey("progress")),
      rate(coder.decodeDoubleForKey("rate")),
      extra(coder.decodeObjectForKey("extra")),
      children(coder.decodeObjectForKey("children").array()),
      byName(coder.decodeObjectForKey("byName").dict()),
      payload(coder.decodeDataObject()) {}

void SampleTask::encodeWithCoder(KeyedArchiver& coder) const {
    coder.encodeObject(name, "name");
    coder.encodeInt32(chunk, "chunk");
    coder.encodeInt64(size, "size");
    coder.encodeBool(done, "done");
    coder.encodeFloat(progress, "progress");
    coder.encodeDouble(rate, "rate");
    coder.encodeObject(extra, "extra");
    coder.encodeObject(children, "children");
    coder.encodeObject(byName, "byName");
    // The slot is written only when there is a payload; an empty but present one is still written.
    if (payload) coder.encodeDataObject(*payload);
}

}  // namespace velora::testsupport
