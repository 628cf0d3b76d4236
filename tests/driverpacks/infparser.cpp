#include "driverpacks/infparser.h"

#include "driverpacks/catalog.h"
#include "driverpacks/entry.h"
#include "driverpacks/packs.h"
#include "foundation/text.h"
#include "support/infs.h"

#include <doctest/doctest.h>

struct infcase_t {
    std::string text;
    std::string expected;
};

/// Describes each ID of each case's INF, and compares the descriptions.
static void check_entries(std::string (*describe)(const entryref_t *), std::initializer_list<infcase_t> cases)
{
    for (const infcase_t &test : cases) {
        CAPTURE(test.text);
        lonepack_t pack;
        pack_addinf(&pack, test.text);
        std::string entries;
        for (entryref_t entry = {&pack, 0}; entry.hwid < pack.HWID_list_heap.items; entry.hwid++)
            entries += (entry.hwid ? "; " : "") + describe(&entry);
        CHECK(entries == test.expected);
    }
}

static std::string describe_model(const entryref_t *entry)
{
    return text_format("%s [%s] %s %d:%s", hwidmatch_getmanufacturer(entry),
                       hwidmatch_getmodelsection(entry).c_str(), hwidmatch_getdesc(entry),
                       hwidmatch_getidpos(entry), hwidmatch_gethwid(entry));
}

static std::string describe_install(const entryref_t *entry)
{
    return text_format("%s %s %02X", hwidmatch_getinstallsection(entry), hwidmatch_getfoundsection(entry),
                       hwidmatch_getfeaturescore(entry));
}

static std::string describe_version(const entryref_t *entry)
{
    const version_t *version = hwidmatch_getversion(entry);
    std::string text = text_format("%d-%d-%d %d.%d.%d.%d", version->year, version->month, version->day,
                                   version->ver1, version->ver2, version->ver3, version->ver4);
    for (int slot = 0; slot < FIELD_COUNT; slot++) {
        if (const int32_t value = hwidmatch_getinf(entry)->fields[slot])
            text += text_format(" %d=%s", slot, driverpack_gettext(entry->drp, value));
    }
    return text;
}

const std::string ONE_MODEL = "[Manufacturer]\nM=S\n[S]\nD=Inst,id\n";

TEST_CASE("every models section that a manufacturer line names gives its IDs, in order")
{
    check_entries(
        describe_model,
        {
            {"[Manufacturer]\nM=S\n[S]\nD=I, pci\\ven_1, , \"*pnp,2\"\nNo IDs=I\n",
             "M [s] D 0:PCI\\VEN_1; M [s] D 1:*PNP,2"},
            {"[s.ntx86]\nD=I,a\n[S.NTAMD64]\nE=I,b\n[S.NTia64]\nF=I,c\n[MANUFACTURER]\nM=S,NTamd64,NT,"
             "NTx86\n",
             "M [s.ntamd64] E 0:B; M [s.ntx86] D 0:A"},
            {"[Manufacturer]\nM=S\nBare=\n[S]\nD=I,a\n[I]\n[Manufacturer]\nN=S\n[I]\n[S]\nE=I,b\n",
             "M [s] D 0:A; M [s] E 0:B; N [s] D 0:A; N [s] E 0:B"},
            {"[Manufacturer]\nM=S" + std::string(40, ',') + "Last\n[S.Last]\nD=I,a\n", "M [s.last] D 0:A"},
            {"[Manufacturer] ; x\nM=S\n  [X][S] D=I,a\n;[Y]\nE[Z]=I,b\n[Open\nF=I,c\n",
             "M [s] D 0:A; M [s] E[Z] 0:B"},
            {"[Manufacturer]\n%m%=%s%\n[S]\n%D%=I,USB\\%v%\n"
             "[Strings]\nm=First\nS=S\nd=\"%M% one\",x\n[Strings]\nM=Second\nv=vid\n",
             "First [s] First one 0:USB\\VID"},
            {std::string("[Manufacturer]\nM=S") + '\0' + ",NTamd64\n[S]\nD=I,a\n[S.NTamd64]\nE=I,b\n",
             "M [s] D 0:A; M [s.ntamd64] E 0:B"},
            {"\xEF\xBB\xBF" + ONE_MODEL, ""},
            {"[S]\nD=I,a\n", ""},
        });
}

TEST_CASE("the install section is sought with .nt, plain, with the models' decoration, then with any")
{
    const std::string decorated = "[Manufacturer]\nM=S,NTamd64.6.1\n[S.NTamd64.6.1]\nD=Inst,id\n";
    check_entries(describe_install,
                  {
                      {decorated + "[Inst.NTamd64]\n[Inst]\n[Inst.NT]\n", "Inst inst.nt FF"},
                      {decorated + "[Inst.NTamd64]\n[INST]\n", "Inst inst FF"},
                      {decorated + "[Inst.NTamd64]\n[Inst.NTamd64.6.1]\n", "Inst inst.ntamd64.6.1 FF"},
                      {decorated + "[Inst.NTx86]\n[Inst.NTamd64]\n", "Inst inst.ntamd64 FF"},
                      {decorated + "[Inst.NTx86]\n[Inst.NTa]\n", "Inst inst.nta FF"},
                      {decorated + "[Ins]\n[Inst.Services]\n", "Inst {missing} FF"},
                      {ONE_MODEL + "[Inst.NTamd64]\n[Inst.NTx86]\n[Inst.NTamd64.6.1]\n",
                       "Inst $inst.ntamd64.6.1,inst.ntx86,inst.ntamd64, FF"},
                  });
}

TEST_CASE("the featurescore is the last one of the install section that was found")
{
    check_entries(
        describe_install,
        {
            {ONE_MODEL + "E=Inst,id\nF=Other,id\n[Inst]\nFEATURESCORE=0xFE\n[Other]\n",
             "Inst inst FE; Inst inst FE; Other other FF"},
            {ONE_MODEL + "[Inst]\nFeatureScore=10\n[Inst]\nFeatureScore=1\nFeatureScore=20\n[Inst]\n",
             "Inst inst 20"},
            {ONE_MODEL + "[Inst]\nFeatureScore=\n", "Inst inst 00"},
            {ONE_MODEL + "[Inst.NTamd64]\nFeatureScore=1\n[Inst.NTx86]\nFeatureScore=2\n"
                         "[Inst.NTx86]\nFeatureScore=3\n",
             "Inst $inst.ntx86,inst.ntamd64, 02"},
            {"[Manufacturer]\nM=S,NTx86\n[S.NTx86]\nD=S,id\nFeatureScore=1\n", "S s.ntx86 FF"},
        });
}

TEST_CASE("the version section gives the date, the version and the first value of each known key")
{
    const std::string version = ONE_MODEL + "[Version]\n";
    check_entries(
        describe_version,
        {
            {ONE_MODEL, "-1-0-0 -1.0.0.0"},
            {version + "DriverVer=07/21/2014\n", "2014-7-21 -1.0.0.0"},
            {version + "DRIVERVER = 13/21/2014, 6.1.760.165, 9\n", "2014-13-21 6.1.760.165"},
            {version + "Class=Old\nClassGuid=G,x\nProvider=\nSignature=S\n[Version]\nclass=New\n",
             "-1-0-0 -1.0.0.0 0=G 1=New 2="},
            {version + "DriverPackageType=T\nDriverPackageDisplayName=N\nCatalogFile.NTamd64=e\n"
                       "CatalogFile.NTia64=d\nCatalogFile.NTx86=c\nCatalogFile.NT=b\nCatalogFile=A\n",
             "-1-0-0 -1.0.0.0 3=A 4=b 5=c 6=d 7=e 9=N 10=T"},
        });
}

TEST_CASE("the checksum leaves out comment lines, brackets, indentation and line breaks")
{
    const std::pair<std::string, int32_t> cases[] = {
        {"[a]\r\nb=1\r\n", 305},
        {"; c\n \t[a] ; d\n\n  b=1", 305},
        {"[a]\nb=1 ;\n", 305 + ' ' + ';'},
        {"\xFF\x80", -129},
        {"[a\n", 'a' + '\n'},
        {"", 0},
    };
    for (const auto &test : cases) {
        CAPTURE(test.first);
        lonepack_t pack;
        pack_addinf(&pack, test.first);
        REQUIRE(pack.inffile_heap.items == 1);
        CHECK(static_cast<int32_t>(pack.inffile[0].checksum) == test.second);
        CHECK(pack.inffile[0].infsize == std::ssize(test.first));
    }
}

TEST_CASE("an INF does not see the strings and sections of the one before it")
{
    lonepack_t pack;
    pack_addinf(&pack, "[Inst]\nFeatureScore=1\n[Strings]\nd=Earlier\n");
    pack_addinf(&pack, "[Manufacturer]\nM=S\n[S]\n%D%=Inst,id\n");
    const entryref_t entry = {&pack, 0};
    CHECK(describe_model(&entry) == "M [s] %d% 0:ID");
    CHECK(describe_install(&entry) == "Inst {missing} FF");
}

TEST_CASE("UTF-16 is known by its mark, whatever follows it")
{
    const auto utf16 = [](const std::wstring &start) {
        const std::wstring text = start + L"[Manufacturer]\nM=S\n[S]\nCaf\u00E9=I,id\n";
        return std::string(reinterpret_cast<const char *>(text.data()), text.size() * sizeof(wchar_t));
    };
    check_entries(describe_model, {
                                      {utf16(L"\uFEFF"), "M [s] Caf\xE9 0:ID"},
                                      {utf16(L"\uFEFF\uFEFF"), "M [s] Caf\xE9 0:ID"},
                                      {utf16(L"\uFEFF\u0416\n") + 'x', "M [s] Caf\xE9 0:ID"},
                                      {utf16(L""), ""},
                                  });
}

TEST_CASE("an INF gets the longest attribute of the first catalog of that name in its own folder")
{
    const std::string whole = catalog_bytes("2:6.1");
    const struct {
        std::string folder;
        std::string content;
        std::string expected;
    } cases[] = {
        {"F\\", catalog_bytes("2:5.1") + catalog_bytes("2:6.0,2:6.1") + catalog_bytes("2:6.2,2:6.3"),
         "2:6.0,2:6.1"},
        {"f\\", whole.substr(0, whole.size() - 3), "2:6."},
        {"f\\", whole.substr(0, 14), ""},
        {"f\\", "no attribute", "later"},
        {"other\\", whole, "later"},
    };
    for (const auto &test : cases) {
        CAPTURE(&test - cases);
        lonepack_t pack;
        driverpack_parsecat(&pack, test.folder, "A.CAT", bytes_fromtext(test.content));
        pack_addinf(&pack, ONE_MODEL + "[Version]\nCatalogFile.NTamd64=a.Cat\nClass=a.cat\n");
        driverpack_parsecat(&pack, "f\\", "a.cat", bytes_fromtext(catalog_bytes("later")));
        driverpack_genhashes(&pack);

        const entryref_t entry = {&pack, 0};
        for (int slot = 0; slot < FIELD_COUNT; slot++)
            CHECK(hwidmatch_getcatosattr(&entry, slot) == (slot == 7 ? test.expected : ""));
    }
}
