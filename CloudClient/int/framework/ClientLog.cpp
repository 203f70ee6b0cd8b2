#include "CloudClient/int/framework/ClientLog.h"

#include <iostream>

std::atomic<int> ClientLog::level_{0};
std::mutex ClientLog::mutex_;
ClientLog::Sink ClientLog::sink_;
ClientLog::ConsoleSink ClientLog::consoleSink_;

int ClientLog::level() {
    return level_.load();
}

void ClientLog::setLevel(int mask) {
    level_.store(mask);
}

bool ClientLog::isOn(int flag) {
    return (level_.load() & flag) != 0;
}

void ClientLog::write(int flag, const char* file, const char* function, int line, const std::string& message) {
    std::lock_guard lock(mutex_);
    if (sink_) sink_(Line{level_.load(), flag, file, function, line, message});
}

void ClientLog::setSink(Sink sink) {
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

void ClientLog::console(const std::string& text) {
    std::lock_guard lock(mutex_);
    if (consoleSink_) {
        consoleSink_(text);
    } else {
        std::cerr << text << '\n';
    }
}

void ClientLog::setConsoleSink(ConsoleSink sink) {
    std::lock_guard lock(mutex_);
    consoleSink_ = std::move(sink);
}

void zzLogInit(bool console, bool /*systemLog*/, bool /*file*/) {
    if (!console) {
        ClientLog::setSink(nullptr);
        return;
    }
    ClientLog::setSink([](const ClientLog::Line& line) {
        std::cerr << line.file << ':' << line.line << ' ' << line.function << ": " << line.message << '\n';
    });
}

void zzSetLogLevel(int mask) {
    ClientLog::setLevel(mask);
}
