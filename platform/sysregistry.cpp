// The installer's registry: a tree of keys with string values.
#include "platform/sysregistry.h"

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <utility>
#include <vector>

#include "platform/sysdrives.h"

namespace {

// Keeps the keys in one text file and works on it afresh in each call: the whole tree is loaded,
// the key is looked up by its full path and, after a change, the whole tree is written back.
// Nothing stays in memory between calls, so an open key is just a root and a path that is looked
// up again at each use and may be gone by then. The tree is a flat list: parent and child are told
// apart by path text alone, which fullPath brings to one form before it is compared.
constexpr const char* kRegistryFile = "registry.txt";
constexpr const char* kRegistryHeader = "qel2-registry 1";

struct Key {
    std::string path;  // with the root's name in front
    std::vector<std::pair<std::string, std::string>> values;
};

bool sameText(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

std::string rootName(SysRegRoot root) {
    return root == SysRegRoot::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// The full path of a key: root name and path, without doubled or trailing backslashes.
std::string fullPath(SysRegRoot root, const std::string& path) {
    std::string full = rootName(root);
    size_t start = 0;
    // Empty pieces between backslashes are skipped: "\Software\\Games\" under LocalMachine gives
    // "HKEY_LOCAL_MACHINE\Software\Games". An empty path gives the root name alone.
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) full += "\\" + path.substr(start, end - start);
        start = end + 1;
    }
    return full;
}

// Keeps line feeds and tabs out of the stored text, since loadTree splits on exactly these.
std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

std::string unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end stands for itself. Elsewhere it is consumed with the
        // character after it, so the stored text "C:\\temp" becomes "C:\temp" and its "t" is not
        // mistaken for a tab.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char n = text[++i];
        out += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
    }
    return out;
}

// Reads the tree; a missing file is an empty tree. False only when the file is there but
// cannot be read.
bool loadTree(std::vector<Key>* tree) {
    tree->clear();
    std::FILE* f = std::fopen(sysRegFilePath().c_str(), "rb");
    // An existing file that cannot be opened must not pass for an empty tree, or the next save
    // would replace it with almost nothing.
    if (!f) return access(sysRegFilePath().c_str(), F_OK) != 0;
    std::string line;
    int c;
    bool more = true;
    while (more) {
        c = std::fgetc(f);
        // End of file falls through like a line feed, so a last line without one still counts.
        if (c != EOF && c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        more = c != EOF;
        // Accepts files with CR LF line ends; a carriage return that belongs to a value is stored
        // escaped and so is not lost here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 2 && line[0] == 'K' && line[1] == ' ') {
            tree->push_back(Key{unescape(line.substr(2)), {}});
        } else if (line.size() > 2 && line[0] == 'V' && line[1] == ' ' && !tree->empty()) {
            // Tabs inside a name are escaped, so the first raw tab is the separator.
            size_t tab = line.find('\t', 2);
            if (tab != std::string::npos)
                tree->back().values.emplace_back(unescape(line.substr(2, tab - 2)), unescape(line.substr(tab + 1)));
        }
        line.clear();
    }
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool saveTree(const std::vector<Key>& tree) {
    std::string path = sysRegFilePath();
    std::string temp = path + ".new";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    std::string text = std::string(kRegistryHeader) + "\n";
    for (const auto& key : tree) {
        text += "K " + escape(key.path) + "\n";
        for (const auto& [name, value] : key.values) text += "V " + escape(name) + "\t" + escape(value) + "\n";
    }
    // The order matters: fflush hands the buffer to the kernel, fsync puts it on disk, and only
    // then may the rename below replace the old file.
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0 && fsync(fileno(f)) == 0;
    // The file is closed even when writing failed, hence "ok" last.
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

// The pointer leads into the caller's vector and is valid only until that vector changes or goes
// away.
Key* findKey(std::vector<Key>& tree, const std::string& full) {
    for (auto& key : tree)
        if (sameText(key.path, full)) return &key;
    return nullptr;
}

// A full path begins with the root's name, so one without a backslash is the root itself.
bool isRoot(const std::string& full) { return full.find('\\') == std::string::npos; }

}  // namespace

std::string sysRegFilePath() { return sysDrivesPrefix() + "/" + kRegistryFile; }

bool sysRegOpenKey(SysRegRoot root, const std::string& path, SysRegKey* key) {
    std::vector<Key> tree;
    if (!loadTree(&tree)) return false;
    std::string full = fullPath(root, path);
    const Key* found = findKey(tree, full);
    if (!found && !isRoot(full)) return false;
    // What follows the root's name begins with a backslash, as in "\Software\Games"; fullPath
    // drops it when the key is used again. The spelling is the stored one, not the caller's.
    if (key) *key = SysRegKey{root, found ? found->path.substr(rootName(root).size()) : std::string()};
    return true;
}

bool sysRegCreateKey(SysRegRoot root, const std::string& path, SysRegKey* key, bool* existed) {
    std::vector<Key> tree;
    if (!loadTree(&tree)) return false;
    std::string full = fullPath(root, path);
    if (isRoot(full)) return false;
    if (const Key* found = findKey(tree, full)) {
        if (existed) *existed = true;
        if (key) *key = SysRegKey{root, found->path.substr(rootName(root).size())};
        return true;
    }
    std::string parent = full.substr(0, full.rfind('\\'));
    // A parent that is the root needs no entry; any other must be listed, so a deep path is
    // created one level per call.
    if (!isRoot(parent) && !findKey(tree, parent)) return false;
    tree.push_back(Key{full, {}});
    // The outputs are set only once the tree is saved, so a failed save leaves them untouched.
    if (!saveTree(tree)) return false;
    if (existed) *existed = false;
    if (key) *key = SysRegKey{root, full.substr(rootName(root).size())};
    return true;
}

bool sysRegQueryString(const SysRegKey& key, const std::string& name, std::string* value) {
    std::vector<Key> tree;
    if (!loadTree(&tree)) return false;
    Key* found = findKey(tree, fullPath(key.root, key.path));
    if (!found) return false;
    for (const auto& [n, v] : found->values)
        if (sameText(n, name)) {
            if (value) *value = v;
            return true;
        }
    return false;
}

bool sysRegSetString(const SysRegKey& key, const std::string& name, const std::string& value) {
    std::vector<Key> tree;
    if (!loadTree(&tree)) return false;
    Key* found = findKey(tree, fullPath(key.root, key.path));
    if (!found) return false;
    bool replaced = false;
    for (auto& [n, v] : found->values)
        if (sameText(n, name)) {
            v = value;
            replaced = true;
            break;
        }
    if (!replaced) found->values.emplace_back(name, value);
    return saveTree(tree);
}

bool sysRegDeleteKey(SysRegRoot root, const std::string& path) {
    std::vector<Key> tree;
    if (!loadTree(&tree)) return false;
    const std::string full = fullPath(root, path);
    if (isRoot(full)) return false;
    // The closing backslash keeps a sibling such as "Games2" from counting as a subkey of "Games".
    const std::string below = full + "\\";
    // An index one past the end means not found. The loop does not stop at a match, because a
    // subkey may stand anywhere in the list.
    size_t at = tree.size();
    for (size_t i = 0; i < tree.size(); ++i) {
        if (sameText(tree[i].path, full)) at = i;
        else if (tree[i].path.size() > below.size() && sameText(tree[i].path.substr(0, below.size()), below))
            return false;  // a subkey is left
    }
    if (at == tree.size()) return false;
    tree.erase(tree.begin() + static_cast<std::ptrdiff_t>(at));
    return saveTree(tree);
}
