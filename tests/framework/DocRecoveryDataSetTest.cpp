// The routines between datasets and the JSON sections of a snapshot, over a lines dataset held in
// memory with a read-only column and a calculated one.

#include "framework/documents/DocRecovery.h"
#include "platform/JsonFull.h"
#include "platform/dataset/DataSet.h"
#include "tests/platform/RowsDataSet.h"

#include <gtest/gtest.h>

namespace {

const QString CalcName = QStringLiteral("montant");

// Lines in memory with a read-only column ("verrou") and a calculated one ("montant", no source
// column).
class TLinesDataSet : public TRowsDataSet {
public:
    int CalcWrites = 0;

    TLinesDataSet() : TRowsDataSet(true) {
        FieldDefs().Add(QStringLiteral("id"), ftGuid, 38);
        FieldDefs().Add(QStringLiteral("codefact_id"), ftGuid, 38);
        FieldDefs().Add(QStringLiteral("designation"), ftWideString, 100);
        FieldDefs().Add(QStringLiteral("qte"), ftInteger, 0);
        FieldDefs().Add(QStringLiteral("prix"), ftFloat, 0);
        FieldDefs().Add(QStringLiteral("actif"), ftBoolean, 0);
        FieldDefs().Add(QStringLiteral("datel"), ftDateTime, 0);
        FieldDefs().Add(QStringLiteral("compteur"), ftLargeint, 0);
        FieldDefs().Add(QStringLiteral("note"), ftWideMemo, 0);
        FieldDefs().Add(QStringLiteral("image"), ftBlob, 0);
        FieldDefs().Add(QStringLiteral("verrou"), ftWideString, 10);
        FieldDefs().Add(CalcName, ftFloat, 0);
    }
    static QVariantList Row(const TGUID &id, const QString &designation, int qte) {
        return {GuidToText(id),
                QVariant(),
                designation,
                qte,
                2.5,
                true,
                QVariant(),
                QVariant(),
                QVariant(),
                QByteArray("\x01\x02"),
                QStringLiteral("v"),
                QVariant()};
    }
    QStringList Designations() const {
        QStringList out;
        for (const QVariantList &r : Rows)
            out << r[2].toString();
        return out;
    }

protected:
    std::unique_ptr<TField> CreateField(const TFieldDef &def) override {
        TFieldDef d = def;
        if (d.Name == CalcName)
            d.FieldNo = 0;
        auto f = std::make_unique<TField>(this, d);
        if (d.Name == QStringLiteral("verrou"))
            f->SetReadOnly(true);
        return f;
    }
    // A new line takes a new id, as the lines dataset's own default gives one.
    void InternalInsert() override {
        TRowsDataSet::InternalInsert();
        Edits[0] = GuidToText(TGUID::New());
    }
    bool GetFieldData(const TField *f, QVariant *out) const override {
        if (f->FieldNo() != 0)
            return TRowsDataSet::GetFieldData(f, out);
        if (out)
            *out = 99.5; // the calculated amount
        return true;
    }
    void SetFieldData(TField *f, const QVariant &v) override {
        if (f->FieldNo() == 0)
            ++CalcWrites;
        else
            TRowsDataSet::SetFieldData(f, v);
    }
};

TJsonValue J(const char *text) {
    return Json::Parse(QString::fromUtf8(text));
}

QString Raised(const std::function<void()> &f) {
    try {
        f();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("(rien)");
}

class DocRecoveryDataSet : public ::testing::Test {
protected:
    TGUID A = TextToGuid(QStringLiteral("aaaaaaaa-0000-0000-0000-000000000001"));
    TGUID B = TextToGuid(QStringLiteral("bbbbbbbb-0000-0000-0000-000000000002"));
    TGUID C = TextToGuid(QStringLiteral("cccccccc-0000-0000-0000-000000000003"));
    TGUID Doc = TGUID::New();
    TLinesDataSet Ds;

    void SetUp() override {
        Ds.Rows = {TLinesDataSet::Row(A, QStringLiteral("Vis"), 1),
                   TLinesDataSet::Row(B, QStringLiteral("Écrou"), 2),
                   TLinesDataSet::Row(C, QStringLiteral("Rondelle"), 3)};
        Ds.Open();
    }
    TField *F(const char *name) { return Ds.FieldByName(QString::fromLatin1(name)); }
};

} // namespace

TEST_F(DocRecoveryDataSet, RecordToJsonByFieldKind) {
    Ds.SetRecNo(2);
    Ds.Edit();
    F("datel")->SetAsDateTime(DateTime::EncodeDateTime(2026, 3, 5, 14, 7, 9, 42));
    F("compteur")->SetAsLargeInt(5000000000LL);
    F("note")->SetAsString(QStringLiteral("ligne 1\nligne 2"));
    Ds.Post();
    const TJsonValue o = DataSetRecordToJSON(Ds, {QStringLiteral("VERROU"), QStringLiteral("Codefact_Id")});
    EXPECT_EQ(Json::Dump(o),
              QString::fromUtf8("{\"id\":\"{BBBBBBBB-0000-0000-0000-000000000002}\","
                                "\"designation\":\"Écrou\",\"qte\":2,\"prix\":2.5,\"actif\":true,"
                                "\"datel\":\"2026-03-05T14:07:09.042Z\",\"compteur\":5000000000,"
                                "\"note\":\"ligne 1\\nligne 2\",\"montant\":99.5}"));
    Ds.SetRecNo(1);
    EXPECT_TRUE(DataSetRecordToJSON(Ds)["codefact_id"].is_null());
}

TEST_F(DocRecoveryDataSet, ArrayDeferredWhileALineIsTypedAndCursorKept) {
    Ds.SetRecNo(2);
    const TJsonValue rows = DataSetToJSONArray(Ds);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2]["designation"], "Rondelle");
    EXPECT_EQ(Ds.RecNo(), 2);
    EXPECT_FALSE(Ds.ControlsDisabled());

    Ds.Edit();
    EXPECT_EQ(Raised([&] { DataSetToJSONArray(Ds); }),
              QStringLiteral("Capture différée : une ligne est en cours de saisie."));
    EXPECT_THROW(DataSetToJSONArray(Ds), EDocRecoveryDeferred);
    Ds.Cancel();
    Ds.Append();
    EXPECT_THROW(DataSetToJSONArray(Ds), EDocRecoveryDeferred);
    Ds.Cancel();
    EXPECT_FALSE(Ds.ControlsDisabled());
}

TEST_F(DocRecoveryDataSet, TheLinesTextIsTheArrayAsTheJsonLibraryWritesIt) {
    // Values that need care in text: escapes, control characters, non-ASCII text, whole and
    // fractional numbers, large integers, dates and nulls.
    struct Cas {
        int ligne;
        const char *champ;
        QVariant valeur;
    } cas[] = {
        {1, "designation", QStringLiteral("Guillemet \" et barre \\ et\ttab\r\n\x01 fin")},
        {1, "note", QString::fromUtf8("Écrou 8 € — ﻿ 漢字")},
        {2, "prix", 100.0},
        {2, "compteur", qlonglong(-5000000000LL)},
        {2, "datel", DateTime::EncodeDateTime(2026, 3, 5, 14, 7, 9, 42)},
        {3, "prix", 0.1 + 0.2},
        {3, "qte", -7},
        {3, "actif", false},
    };
    for (const Cas &c : cas) {
        Ds.SetRecNo(c.ligne);
        Ds.Edit();
        TField *f = F(c.champ);
        if (f->DataType() == ftDateTime)
            f->SetAsDateTime(c.valeur.toDouble());
        else if (f->DataType() == ftLargeint)
            f->SetAsLargeInt(c.valeur.toLongLong());
        else
            f->SetValue(c.valeur);
        Ds.Post();
    }
    Ds.SetRecNo(2);
    const QString texte = DataSetToJSONText(Ds);
    EXPECT_EQ(texte, Json::Dump(DataSetToJSONArray(Ds)));
    EXPECT_EQ(Json::Parse(texte), DataSetToJSONArray(Ds));
    EXPECT_EQ(Ds.RecNo(), 2);
    EXPECT_FALSE(Ds.ControlsDisabled());
    Ds.Edit();
    EXPECT_THROW(DataSetToJSONText(Ds), EDocRecoveryDeferred);
    Ds.Cancel();
}

TEST_F(DocRecoveryDataSet, RecordFromJsonSkipsReadOnlyAndCalculatedFields) {
    Ds.SetRecNo(1);
    Ds.Edit();
    JSONToDataSetRecord(
        Ds,
        J("{\"QTE\":7,\"prix\":3.25,\"actif\":false,\"datel\":\"2026-03-05T14:07:09.042Z\","
          "\"compteur\":5000000000,\"designation\":\"Clou\",\"verrou\":\"x\",\"montant\":1,"
          "\"inconnu\":1,\"codefact_id\":\"aaaaaaaa-0000-0000-0000-000000000009\",\"note\":null}"),
        {QStringLiteral("CODEFACT_ID")});
    Ds.Post();
    EXPECT_EQ(F("qte")->AsInteger(), 7);
    EXPECT_DOUBLE_EQ(F("prix")->AsFloat(), 3.25);
    EXPECT_FALSE(F("actif")->AsBoolean());
    EXPECT_EQ(DateTime::ToWallMsecs(F("datel")->AsDateTime()),
              DateTime::ToWallMsecs(DateTime::EncodeDateTime(2026, 3, 5, 14, 7, 9, 42)));
    EXPECT_EQ(F("compteur")->AsLargeInt(), 5000000000LL);
    EXPECT_EQ(F("designation")->AsString(), QStringLiteral("Clou"));
    EXPECT_EQ(F("verrou")->AsString(), QStringLiteral("v"));
    EXPECT_EQ(Ds.CalcWrites, 0);
    EXPECT_TRUE(F("codefact_id")->IsNull());
    EXPECT_TRUE(F("note")->IsNull());
}

TEST_F(DocRecoveryDataSet, RecordFromJsonNamesTheFieldOfATypeError) {
    struct Case {
        const char *object;
        const char *message;
    } cases[] = {
        {"{\"qte\":\"7\"}", "Récupération du champ qte : Entier attendu"},
        {"{\"qte\":2.5}", "Récupération du champ qte : Entier attendu"},
        {"{\"qte\":3000000000}", "Récupération du champ qte : Entier attendu"},
        {"{\"actif\":1}", "Récupération du champ actif : Booléen attendu"},
        {"{\"Prix\":\"3\"}", "Récupération du champ Prix : Nombre attendu"},
        {"{\"datel\":\"05/03/2026\"}",
         "Récupération du champ datel : « 05/03/2026 » n'est pas une date ISO 8601 valide"},
        {"{\"codefact_id\":\"x\"}", "Récupération du champ codefact_id : « {x} » n'est pas un GUID valide"},
    };
    Ds.SetRecNo(1);
    for (const Case &c : cases) {
        Ds.Edit();
        EXPECT_EQ(Raised([&] { JSONToDataSetRecord(Ds, J(c.object)); }), QString::fromUtf8(c.message))
            << c.object;
        Ds.Cancel();
    }
}

TEST_F(DocRecoveryDataSet, ArrayToDataSetMakesTheRowsEqual) {
    Ds.SetRecNo(1);
    JSONArrayToDataSet(
        Ds,
        J("[{\"CODE\":null,\"id\":\"{CCCCCCCC-0000-0000-0000-000000000003}\",\"qte\":30},"
          "{\"designation\":\"Boulon\",\"qte\":4,\"verrou\":\"z\"},"
          "{\"id\":\"dddddddd-0000-0000-0000-000000000004\",\"designation\":\"Cheville\"},"
          "{\"code\":\"aaaaaaaa-0000-0000-0000-000000000001\",\"designation\":\"Vis longue\"}]"),
        Doc);
    EXPECT_EQ(Ds.State(), dsBrowse);
    EXPECT_FALSE(Ds.ControlsDisabled());
    // B is gone; C and A edited in place; two new rows with ids of their own.
    EXPECT_EQ(Ds.Designations(), QStringList({QStringLiteral("Vis longue"), QStringLiteral("Rondelle"),
                                              QStringLiteral("Boulon"), QStringLiteral("Cheville")}));
    EXPECT_EQ(Ds.Rows[1][3].toInt(), 30);
    EXPECT_EQ(Ds.Rows[0][0].toString(), GuidToText(A));
    EXPECT_EQ(Ds.Rows[1][0].toString(), GuidToText(C));
    EXPECT_NE(Ds.Rows[3][0].toString(), QStringLiteral("dddddddd-0000-0000-0000-000000000004"));
    EXPECT_TRUE(Ds.Rows[2][10].isNull()); // read-only on a new row: left alone
    for (const QVariantList &r : Ds.Rows) {
        EXPECT_EQ(TextToGuid(r[1].toString()), Doc);
    }

    JSONArrayToDataSet(Ds, J("[]"), Doc);
    EXPECT_TRUE(Ds.Rows.isEmpty());
}

TEST_F(DocRecoveryDataSet, ArrayToDataSetRefusesBeforeAnyChange) {
    struct Case {
        const char *array;
        const char *message;
    } cases[] = {
        {"[{\"id\":\"{AAAAAAAA-0000-0000-0000-000000000001}\"},{\"CODE\":\"aaaaaaaa-0000-0000-0000-"
         "000000000001\"}]",
         "Identifiant de ligne dupliqué dans la récupération."},
        {"[{\"qte\":1},2]", "Une ligne de récupération est invalide."},
        {"{\"qte\":1}", "Une ligne de récupération est invalide."},
        {"[{\"id\":\"pas un guid\"}]", "« {pas un guid} » n'est pas un GUID valide"},
    };
    const QList<QVariantList> before = Ds.Rows;
    for (const Case &c : cases) {
        EXPECT_EQ(Raised([&] { JSONArrayToDataSet(Ds, J(c.array), Doc); }), QString::fromUtf8(c.message))
            << c.array;
        EXPECT_EQ(Ds.Rows, before) << c.array;
    }
    Ds.Edit();
    EXPECT_EQ(Raised([&] { JSONArrayToDataSet(Ds, J("[]"), Doc); }),
              QStringLiteral("Terminez la saisie de la ligne avant la récupération."));
    Ds.Cancel();
    EXPECT_EQ(Ds.Rows, before);
}

TEST_F(DocRecoveryDataSet, ArrayToDataSetNamesTheLineOfAnError) {
    EXPECT_EQ(Raised([&] {
                  JSONArrayToDataSet(
                      Ds,
                      J("[{\"designation\":\"a\"},{\"designation\":\"b\"},"
                        "{\"id\":\"{BBBBBBBB-0000-0000-0000-000000000002}\",\"qte\":\"deux\"}]"),
                      Doc);
              }),
              QStringLiteral("Ligne 3 : Récupération du champ qte : Entier attendu"));
    EXPECT_EQ(Ds.State(), dsBrowse);
    EXPECT_FALSE(Ds.ControlsDisabled());
    EXPECT_EQ(Ds.Rows.size(), 3); // B kept unchanged, A and C deleted, two new rows
    EXPECT_EQ(Ds.Designations().first(), QStringLiteral("Écrou"));
    EXPECT_EQ(Ds.Rows[0][3].toInt(), 2);
}
