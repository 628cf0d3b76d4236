/*
 * Composes INF and catalog contents in memory from a short description and feeds them to the
 * indexer, so that tests get a collection without archives on disk. testpack_add drives the rest:
 * for each INF it indexes the text from testinf_text and, where an osattr is given, parses the
 * bytes from catalog_bytes under the INF's catalog name. Hashes are generated once the whole pack
 * is in.
 */
#include "support/infs.h"

#include "driverpacks/catalog.h"
#include "driverpacks/indexer.h"
#include "foundation/text.h"

std::string testinf_catalogname(const testinf_t &inf)
{
    // "b.inf" gives "b.cat"; a name without a dot is kept whole.
    return inf.name.substr(0, inf.name.rfind('.')) + ".cat";
}

static std::string version_section(const testinf_t &inf)
{
    std::string text = "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=System\r\n"
                       "ClassGuid={4D36E97D-E325-11CE-BFC1-08002BE10318}\r\nProvider=%Maker%\r\n";
    if (!inf.catalogkey.empty())
        text += inf.catalogkey + "=" + testinf_catalogname(inf) + "\r\n";
    if (!inf.date.empty())
        text += "DriverVer=" + inf.date + "," + inf.version + "\r\n";
    return text;
}

std::string testinf_text(const testinf_t &inf)
{
    std::string line = "%Device%=Install";
    for (const std::string &id : inf.ids)
        line += "," + id;

    std::string manufacturer = "\r\n[Manufacturer]\r\n%Maker%=" + inf.models;
    std::string models;
    for (const std::string &decoration : inf.decorations) {
        // Decorations NT and NTamd64 are appended to the manufacturer line as ",NT,NTamd64", and
        // each gets a section holding the same device line. An empty decoration adds nothing here
        // and names the undecorated section.
        manufacturer += decoration.empty() ? "" : "," + decoration;
        models +=
            "\r\n[" + inf.models + (decoration.empty() ? "" : "." + decoration) + "]\r\n" + line + "\r\n";
    }

    std::string install = "\r\n[Install" + inf.installext + "]\r\nAddReg=Settings\r\n";
    // A negative score leaves the line out; 5 is written as 0x05.
    if (inf.featurescore >= 0)
        install += text_format("FeatureScore=0x%02X\r\n", inf.featurescore);

    return version_section(inf) + manufacturer + "\r\n" + models + install +
           "\r\n[Settings]\r\nHKR,,Example,,\"1\"\r\n"
           "\r\n[Strings]\r\nMaker=\"Example Devices\"\r\nDevice=\"" +
           inf.description + "\"\r\n";
}

// Little-endian, and right for ASCII only, as each character just gains a zero byte.
static std::string utf16_bytes(std::string_view text)
{
    std::string bytes;
    for (const char letter : text)
        bytes += {letter, '\0'};
    return bytes;
}

std::string catalog_bytes(std::string_view osattr)
{
    // In a real catalog the name is big-endian, and the attribute's flags and the value's length follow it.
    const std::string between = {0x02, 0x04, 0x10, 0x01, 0x00, 0x01, 0x04, 0x00};
    std::string bytes = std::string(1, '\0') + utf16_bytes("OSAttr");
    // With a zero put in front and the last one dropped, the little-endian pairs read as
    // big-endian: 00 4F 00 53 for "OS".
    bytes.pop_back();
    return bytes + between + utf16_bytes(osattr) + std::string(2, '\0');
}

driverpack_t *testpack_add(const testpack_t &pack, collection_t *collection)
{
    // Pack 0 always stands for the loose files.
    if (collection_packs(collection).empty() && !pack.loose)
        driverpack_genhashes(collection_addpack(collection, collection->driverpack_dir, UNPACKED_NAME));

    // In an empty collection a loose pack skips the step above and becomes pack 0 itself.
    driverpack_t *added = collection_addpack(collection, collection->driverpack_dir, pack.name);
    for (const testinf_t &inf : pack.infs) {
        std::string text = testinf_text(inf);
        driverpack_indexinf(added, inf.folder, inf.name, text);
        if (!inf.osattr.empty())
            driverpack_parsecat(added, inf.folder, testinf_catalogname(inf),
                                bytes_fromtext(catalog_bytes(inf.osattr)));
    }
    driverpack_genhashes(added);
    return added;
}
