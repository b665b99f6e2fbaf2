// Build-time tool: writes the BSON form of a JSON document, members in the order of the text
// (the ribbon-rights readers walk categories and buttons in that order). The BSON resources are
// made by the build from their JSON sources, which are the files to edit.
//
//   velmor_bson_from_json SOURCE.json TARGET.bson

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char **argv) {
    if (argc != 3) {
        std::cerr << "usage: velmor_bson_from_json SOURCE.json TARGET.bson\n";
        return 2;
    }
    const std::string source = argv[1];
    const std::string target = argv[2];
    std::vector<std::uint8_t> bytes;
    try {
        std::ifstream in(source, std::ios::binary);
        if (!in) {
            std::cerr << source << ": cannot be read\n";
            return 1;
        }
        const nlohmann::ordered_json root = nlohmann::ordered_json::parse(in);
        if (!root.is_object()) {
            std::cerr << source << ": the root must be an object\n";
            return 1;
        }
        bytes = nlohmann::ordered_json::to_bson(root);
    } catch (const nlohmann::json::exception &e) {
        std::cerr << source << ": " << e.what() << '\n';
        return 1;
    }
    // Written beside the target and renamed, so that a failed run never leaves half a resource.
    const std::string partial = target + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
        out.close();
        if (!out) {
            std::cerr << partial << ": cannot be written\n";
            std::remove(partial.c_str());
            return 1;
        }
    }
    if (std::rename(partial.c_str(), target.c_str()) != 0) {
        std::cerr << target << ": cannot be written\n";
        std::remove(partial.c_str());
        return 1;
    }
    return 0;
}
