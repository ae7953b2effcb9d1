// The seam between the Windows audio device and winmm: every wave-out call the device makes goes
// through a table of function pointers, the system's own functions in the program and a fake
// device's in a test.
#pragma once

#include <windows.h>

#include <mmsystem.h>

#include "platform/audio_device.h"

// The winmm wave-out functions the device uses, with their winmm signatures.
using WaveOutOpen = MMRESULT(WINAPI*)(LPHWAVEOUT handle, UINT device_id, LPCWAVEFORMATEX format,
                                      DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
using WaveOutHeaderCall = MMRESULT(WINAPI*)(HWAVEOUT handle, LPWAVEHDR header, UINT header_size);
using WaveOutGetPosition = MMRESULT(WINAPI*)(HWAVEOUT handle, LPMMTIME time, UINT time_size);
using WaveOutHandleCall = MMRESULT(WINAPI*)(HWAVEOUT handle);
using WaveOutGetErrorText = MMRESULT(WINAPI*)(MMRESULT error, LPSTR text, UINT text_size);

struct WaveOutCalls {
    WaveOutOpen open;                   // waveOutOpen
    WaveOutHeaderCall prepare_header;   // waveOutPrepareHeader
    WaveOutHeaderCall write;            // waveOutWrite
    WaveOutGetPosition get_position;    // waveOutGetPosition
    WaveOutHandleCall pause;            // waveOutPause
    WaveOutHandleCall restart;          // waveOutRestart
    WaveOutHandleCall reset;            // waveOutReset
    WaveOutHeaderCall unprepare_header; // waveOutUnprepareHeader
    WaveOutHandleCall close;            // waveOutClose
    WaveOutGetErrorText error_text;     // waveOutGetErrorTextA
};

// The real winmm functions.
const WaveOutCalls& wave_out_system_calls();

// audio_device_open through `calls`: the open device keeps a pointer to the table and makes every
// later call through it, so the table must outlive the device (until audio_device_close).
// audio_device_open(device, rate) is audio_device_open_with(device, wave_out_system_calls(), rate).
bool audio_device_open_with(AudioDevice& device, const WaveOutCalls& calls,
                            int32_t rate = AUDIO_RATE);
