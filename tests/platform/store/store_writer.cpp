// Helper process for the durability test: saves values in an endless loop and reports each
// write on stdout once the store has committed it, until it is killed.
//   store_writer <file> <first value>
#include "platform/store/save_store.h"

#include "store_writer_protocol.h"

#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: store_writer <file> <first value>\n");
        return 2;
    }
    std::string error;
    auto store = bp::SaveStore::open(argv[1], error);
    if (!store) {
        std::fprintf(stderr, "store_writer: %s\n", error.c_str());
        return 1;
    }
    for (std::int32_t value = std::stoi(argv[2]);; ++value) {
        const std::string key = bp::writer_protocol::keyFor(value);
        const bool saved = bp::writer_protocol::isTextKey(value) ? store->saveString(key, std::to_string(value))
                                                                 : store->saveInt(key, value);
        if (!saved) return 1;
        const std::string ack = std::to_string(value) + "\n";
        if (write(STDOUT_FILENO, ack.data(), ack.size()) != static_cast<ssize_t>(ack.size())) return 1;
    }
}
