/*
 * Names the property codes, flags and results that an audio stream parser shares with its callers.
 * Properties and results are four ASCII characters packed into 32 bits, so a value read in a
 * debugger or log can be turned back into text with fourCharCodeText. The flags are plain bits,
 * and their meaning depends on the call they are passed to. Everything is constexpr, so the codes
 * can serve as case labels.
 */
#pragma once

#include <cstdint>

#include "platform/media/AudioFormat.h"

namespace velora::platform::media {

// Properties a stream parser announces and answers, in the platform's codes.
using AudioFileStreamPropertyID = std::uint32_t;
// Comes after the other properties and before the first packet, so a listener that sees it can
// read the format and set up its output.
constexpr AudioFileStreamPropertyID kAudioFileStreamProperty_ReadyToProducePackets = fourCharCode("redy");
constexpr AudioFileStreamPropertyID kAudioFileStreamProperty_FileFormat = fourCharCode("ffmt");
constexpr AudioFileStreamPropertyID kAudioFileStreamProperty_DataFormat = fourCharCode("dfmt");
constexpr AudioFileStreamPropertyID kAudioFileStreamProperty_FormatList = fourCharCode("flst");
constexpr AudioFileStreamPropertyID kAudioFileStreamProperty_MagicCookieData = fourCharCode("mgic");
constexpr AudioFileStreamPropertyID kAudioFileStreamProperty_AudioDataByteCount = fourCharCode("bcnt");
constexpr AudioFileStreamPropertyID kAudioFileStreamProperty_AudioDataPacketCount = fourCharCode("pcnt");
constexpr AudioFileStreamPropertyID kAudioFileStreamProperty_MaximumPacketSize = fourCharCode("psze");
// Added to the result of seek it gives a file position: with audio data starting at 4096, a seek
// result of 1000 means file byte 5096.
constexpr AudioFileStreamPropertyID kAudioFileStreamProperty_DataOffset = fourCharCode("doff");
constexpr AudioFileStreamPropertyID kAudioFileStreamProperty_PacketSizeUpperBound = fourCharCode("pkub");
constexpr AudioFileStreamPropertyID kAudioFileStreamProperty_BitRate = fourCharCode("brat");

// Flags of the property listener, parseBytes and seek.
constexpr std::uint32_t kAudioFileStreamPropertyFlag_PropertyIsCached = 1;
constexpr std::uint32_t kAudioFileStreamParseFlag_Discontinuity = 1;
// Has the same value as the parse flag above, so the two are told apart only by the call that
// carries them.
constexpr std::uint32_t kAudioFileStreamSeekFlag_OffsetIsEstimated = 1;

// Results of a stream parser.
constexpr OSStatus kAudioFileStreamError_UnsupportedFileType = static_cast<OSStatus>(fourCharCode("typ?"));
// ASCII bytes leave the top bit clear, so the cast to signed keeps these results positive; test
// for failure against kNoErr, not with a less-than-zero check.
constexpr OSStatus kAudioFileStreamError_UnsupportedDataFormat = static_cast<OSStatus>(fourCharCode("fmt?"));
constexpr OSStatus kAudioFileStreamError_UnsupportedProperty = static_cast<OSStatus>(fourCharCode("pty?"));
constexpr OSStatus kAudioFileStreamError_BadPropertySize = static_cast<OSStatus>(fourCharCode("!siz"));
constexpr OSStatus kAudioFileStreamError_NotOptimized = static_cast<OSStatus>(fourCharCode("optm"));
constexpr OSStatus kAudioFileStreamError_InvalidPacketOffset = static_cast<OSStatus>(fourCharCode("pck?"));
constexpr OSStatus kAudioFileStreamError_InvalidFile = static_cast<OSStatus>(fourCharCode("dta?"));
constexpr OSStatus kAudioFileStreamError_ValueUnknown = static_cast<OSStatus>(fourCharCode("unk?"));
constexpr OSStatus kAudioFileStreamError_IllegalOperation = static_cast<OSStatus>(fourCharCode("nope"));

// The domain of the errors that carry these results.
constexpr const char* kOSStatusDomain = "NSOSStatusErrorDomain";

// A file whose format declares more channels than this is refused as invalid.
constexpr std::uint32_t kMaximumStreamChannels = 32;

}  // namespace velora::platform::media
