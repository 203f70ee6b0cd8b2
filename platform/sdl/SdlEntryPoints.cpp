// SDL's functions as the window and the sound output call them, each opening
// SDL on first use (SharedLibrary) and forwarding to it, so that SDL and the
// display and sound-server libraries it pulls in are loaded only by a run
// that opens a window or plays sound. A signature that differs from the
// header's does not compile.
#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/foundation/SharedLibrary.h"

namespace {

// Gives the forwarders below one shared library object. It is a function rather than a
// namespace-scope object because such an object would be constructed at program start, whether or
// not the run ever needs SDL. The reference stays good until static objects are destroyed at exit,
// so a forwarder can use it without owning anything; a forwarded call made from a later static
// destructor would come too late.
const velora::platform::SharedLibrary& sdl() {
    // The first call to reach this line constructs the object, and the language makes other
    // threads that arrive meanwhile wait for it. The window and the sound output may therefore
    // make their first SDL calls at the same moment and still share one library. The name is the
    // runtime one, with its major version; the plain libSDL2.so is usually installed only with the
    // development files.
    static const velora::platform::SharedLibrary library("libSDL2-2.0.so.0");
    return library;
}

}  // namespace

// Each entry names the accessor, the return type, the function, its parameters and the arguments
// passed on. The last two stand in parentheses so that the macro takes each list as one argument
// in spite of its commas. Keep both in the same order: the header settles the parameter types, but
// swapping two arguments of one type in the second list, such as width and height, would still
// compile and reach SDL the wrong way round. A function without parameters has (void) in the first
// list and () in the second, since void can be declared but not passed.
VELORA_FORWARD(sdl, void, SDL_AddEventWatch, (SDL_EventFilter filter, void* data), (filter, data))
VELORA_FORWARD(sdl, void, SDL_ClearQueuedAudio, (SDL_AudioDeviceID device), (device))
VELORA_FORWARD(sdl, void, SDL_CloseAudioDevice, (SDL_AudioDeviceID device), (device))
VELORA_FORWARD(sdl, int, SDL_ConvertPixels,
               (int width, int height, Uint32 sourceFormat, const void* source, int sourcePitch, Uint32 format,
                void* target, int pitch),
               (width, height, sourceFormat, source, sourcePitch, format, target, pitch))
VELORA_FORWARD(sdl, SDL_Renderer*, SDL_CreateRenderer, (SDL_Window * window, int index, Uint32 flags),
               (window, index, flags))
VELORA_FORWARD(sdl, SDL_Texture*, SDL_CreateTexture, (SDL_Renderer * renderer, Uint32 format, int access, int width, int height),
               (renderer, format, access, width, height))
VELORA_FORWARD(sdl, SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int width, int height, Uint32 flags),
               (title, x, y, width, height, flags))
VELORA_FORWARD(sdl, void, SDL_DelEventWatch, (SDL_EventFilter filter, void* data), (filter, data))
VELORA_FORWARD(sdl, void, SDL_DestroyRenderer, (SDL_Renderer * renderer), (renderer))
VELORA_FORWARD(sdl, void, SDL_DestroyTexture, (SDL_Texture * texture), (texture))
VELORA_FORWARD(sdl, void, SDL_DestroyWindow, (SDL_Window * window), (window))
VELORA_FORWARD(sdl, void, SDL_free, (void* memory), (memory))
VELORA_FORWARD(sdl, char*, SDL_GetClipboardText, (void), ())
VELORA_FORWARD(sdl, SDL_Keymod, SDL_GetModState, (void), ())
VELORA_FORWARD(sdl, Uint32, SDL_GetMouseState, (int* x, int* y), (x, y))
VELORA_FORWARD(sdl, Uint32, SDL_GetQueuedAudioSize, (SDL_AudioDeviceID device), (device))
VELORA_FORWARD(sdl, void, SDL_GetWindowPosition, (SDL_Window * window, int* x, int* y), (window, x, y))
VELORA_FORWARD(sdl, SDL_Surface*, SDL_GetWindowSurface, (SDL_Window * window), (window))
VELORA_FORWARD(sdl, SDL_bool, SDL_GetWindowWMInfo, (SDL_Window * window, SDL_SysWMinfo* info), (window, info))
VELORA_FORWARD(sdl, SDL_bool, SDL_HasClipboardText, (void), ())
VELORA_FORWARD(sdl, int, SDL_InitSubSystem, (Uint32 flags), (flags))
VELORA_FORWARD(sdl, int, SDL_LockSurface, (SDL_Surface * surface), (surface))
VELORA_FORWARD(sdl, SDL_AudioDeviceID, SDL_OpenAudioDevice,
               (const char* device, int capture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained, int changes),
               (device, capture, desired, obtained, changes))
VELORA_FORWARD(sdl, void, SDL_PauseAudioDevice, (SDL_AudioDeviceID device, int paused), (device, paused))
VELORA_FORWARD(sdl, int, SDL_PeepEvents,
               (SDL_Event * events, int count, SDL_eventaction action, Uint32 minimumType, Uint32 maximumType),
               (events, count, action, minimumType, maximumType))
VELORA_FORWARD(sdl, int, SDL_PollEvent, (SDL_Event * event), (event))
VELORA_FORWARD(sdl, void, SDL_PumpEvents, (void), ())
VELORA_FORWARD(sdl, int, SDL_PushEvent, (SDL_Event * event), (event))
VELORA_FORWARD(sdl, int, SDL_QueueAudio, (SDL_AudioDeviceID device, const void* data, Uint32 length), (device, data, length))
VELORA_FORWARD(sdl, void, SDL_Quit, (void), ())
VELORA_FORWARD(sdl, void, SDL_QuitSubSystem, (Uint32 flags), (flags))
VELORA_FORWARD(sdl, int, SDL_RenderCopy,
               (SDL_Renderer * renderer, SDL_Texture* texture, const SDL_Rect* source, const SDL_Rect* target),
               (renderer, texture, source, target))
VELORA_FORWARD(sdl, void, SDL_RenderPresent, (SDL_Renderer * renderer), (renderer))
VELORA_FORWARD(sdl, int, SDL_SetClipboardText, (const char* text), (text))
VELORA_FORWARD(sdl, SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value))
VELORA_FORWARD(sdl, void, SDL_SetTextInputRect, (const SDL_Rect* rectangle), (rectangle))
VELORA_FORWARD(sdl, int, SDL_SetTextureBlendMode, (SDL_Texture * texture, SDL_BlendMode mode), (texture, mode))
VELORA_FORWARD(sdl, void, SDL_StartTextInput, (void), ())
VELORA_FORWARD(sdl, void, SDL_StopTextInput, (void), ())
VELORA_FORWARD(sdl, void, SDL_UnlockSurface, (SDL_Surface * surface), (surface))
VELORA_FORWARD(sdl, int, SDL_UpdateTexture, (SDL_Texture * texture, const SDL_Rect* rectangle, const void* pixels, int pitch),
               (texture, rectangle, pixels, pitch))
VELORA_FORWARD(sdl, int, SDL_UpdateWindowSurface, (SDL_Window * window), (window))
VELORA_FORWARD(sdl, Uint32, SDL_WasInit, (Uint32 flags), (flags))
