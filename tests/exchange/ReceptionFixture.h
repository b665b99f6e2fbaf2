/*
 * Lets tests drive a reception's field list without the interpreter and gives them PostgreSQL
 * tables to run it on. A header line is first stored in the scripted owner, then the matching
 * TMyFields method is called without arguments, so the owner's current line and cells are how the
 * text reaches the list. The fixture builds its schemas through the administration connection and
 * lends its own connection to the owner as a bare pointer, so the connection must outlive the
 * owner, and the owner the field lists.
 */
#pragma once
// A reception's tables in a schema of their own inside the suite's dossier, first in the test
// connection's search path, with a same-named table in a second schema; and a scripted owner that
// hands a field list its header lines as the interpreter does.

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "exchange/Kv7DataFile.h"
#include "exchange/Kv7FieldList.h"
#include "tests/support/PgTest.h"

#include <memory>

class TReceptionScriptee : public IReceptionHote {
public:
    explicit TReceptionScriptee(TKvPgDataBase *ADb) : FDb(ADb) {}
    TKvPgDataBase *IBDatabase() const override { return FDb; }
    const QString &Curligne() const override { return FLigne; }
    const TDataRow &Cols() const override { return FCols; }
    bool HasNotifyproc() const override { return FNotify; }

    void SetNotify(bool v) { FNotify = v; }
    // Line and cells are set together so that both show the same text: "CODE;LIBELLE" gives that
    // line and two cells. The next call overwrites what Curligne and Cols return by reference.
    void SetLigne(const QString &ALigne) {
        FLigne = ALigne;
        FCols.SetTextes(ALigne.split(u';'));
    }

    // Hands each "KEY=value" line to the field list as the interpreter dispatches it; TABLE=
    // starts a new one.
    std::unique_ptr<TMyFields> Lire(const QStringList &ALignes) {
        // Stays null until a TABLE= line, so TABLE= has to come before the other keys; an empty
        // list returns null. A second TABLE= destroys the list begun before it.
        std::unique_ptr<TMyFields> f;
        for (const QString &line : ALignes) {
            qsizetype start = 0;
            const SetEgal key = HeaderKey(line, &start);
            // Has to precede the switch, since the constructor and the setters are given no text
            // of their own. The part from start on is kept; a start left at 0 keeps the whole
            // line.
            SetLigne(line.mid(start));
            switch (key) {
            case EG_TABLE:
                f = std::make_unique<TMyFields>(this);
                break;
            case EG_CATEGORIE:
                f->SetCategorie();
                break;
            case EG_CHAMPS:
                f->SetChamps();
                break;
            case EG_TABLEDET:
                f->SetTableDet();
                break;
            case EG_REFERENCE:
                f->SetReference();
                break;
            case EG_ANNULE:
                f->SetAnnule();
                break;
            case EG_NOSPACE:
                f->SetNoSpace();
                break;
            case EG_UNIQUE:
                f->SetUnique();
                break;
            case EG_WHERE:
                f->SetWhere();
                break;
            case EG_AFFECTER:
                f->AddAffecter();
                break;
            case EG_CODETABLE:
                f->SetCodeTable();
                break;
            case EG_UPDSQL:
                f->SetUpdSql();
                break;
            case EG_IFEXIST:
                f->SetIfExist();
                break;
            case EG_MATCHING:
                f->SetMatching();
                break;
            case EG_EXECUTE:
                f->SetExecute();
                break;
            default:
                // Marks the test failed but goes on with the remaining lines.
                ADD_FAILURE() << "line not handled: " << line.toStdString();
                break;
            }
        }
        return f;
    }

private:
    TKvPgDataBase *FDb;
    QString FLigne;
    TDataRow FCols;
    bool FNotify = false;
};

class ReceptionTables : public PgDatabaseTest {
protected:
    void SetUp() override {
        PgDatabaseTest::SetUp();
        // A skip or a fatal failure in the base only leaves the base's SetUp, so it is tested here
        // before anything connects.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The scratch schemas are made by the administration connection and opened to the dossier's
        // user, who runs the receptions.
        db = Connect();
        QString grants;
        for (const char *schema : {"rcp", "rcp_autre"})
            grants +=
                QStringLiteral("GRANT USAGE ON SCHEMA %1 TO \"%2\"; GRANT SELECT, INSERT, UPDATE, DELETE ON "
                               "ALL TABLES IN SCHEMA %1 TO \"%2\"; GRANT USAGE, SELECT, UPDATE ON ALL "
                               "SEQUENCES IN SCHEMA %1 TO \"%2\";")
                    .arg(QLatin1StringView(schema), VelmorTest::TestUserRole());
        // The grants come after the schema text because ALL TABLES IN SCHEMA covers just the
        // tables that exist when it runs.
        ExecAdmin(QString::fromUtf8(Schema) + grants);
        db->ExecuteDirect(QStringLiteral("SET search_path = rcp, public"));
        hote = std::make_unique<TReceptionScriptee>(db.get());
    }

    // The first cell of a query, as the data layer's text.
    QString Cell(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(db.get(), ASql);
        q->Execute();
        return q->AsString(0, 0);
    }

    // Declared before hote, which keeps a bare pointer to it: members are destroyed in reverse
    // order, so the owner goes first.
    std::unique_ptr<TKvPgDataBase> db;
    std::unique_ptr<TReceptionScriptee> hote;

    // The drops let a run start over whatever an earlier one left. rcp.articles mixes a plain
    // unique index with two on expressions, and its ttc is computed (a prix of 100 gives 119), so
    // PostgreSQL refuses a value written to it, as it does for c_gen. The articles of rcp_autre
    // has other columns and its own unique index, so a catalogue lookup that forgets the schema
    // would bring in autre_col.
    static constexpr const char *Schema = R"sql(
SET client_min_messages = warning;
DROP SCHEMA IF EXISTS rcp CASCADE;
DROP SCHEMA IF EXISTS rcp_autre CASCADE;
CREATE SCHEMA rcp;
CREATE SCHEMA rcp_autre;
CREATE TABLE rcp.catarticles (id uuid PRIMARY KEY DEFAULT gen_random_uuid(), categorie varchar(20));
CREATE TABLE rcp.articles (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    code varchar(20) NOT NULL,
    libelle text,
    prix numeric(12, 2),
    qte integer,
    dateart date,
    catarticles_id uuid,
    ttc numeric GENERATED ALWAYS AS (prix * 1.19) STORED);
CREATE UNIQUE INDEX articles_code_uk ON rcp.articles (code);
CREATE UNIQUE INDEX articles_expr_uk ON rcp.articles (lower(code));
CREATE UNIQUE INDEX articles_libqte_uk ON rcp.articles (lower(libelle), qte);
CREATE TABLE rcp.lignes (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    codefact_id uuid,
    article_id uuid,
    quantite numeric,
    prix numeric);
CREATE TABLE rcp.lots (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    article_id uuid NOT NULL,
    numlot varchar(20));
CREATE TABLE rcp.codes (code varchar(20) PRIMARY KEY, libelle text NOT NULL);
CREATE TABLE rcp.genres (
    c_interval interval, c_real real, c_double double precision, c_tstz timestamptz,
    c_varchar varchar(10), c_text text, c_jsonb jsonb, c_uuid uuid, c_bytea bytea,
    c_int int NOT NULL, c_bigint bigint, c_num numeric, c_date date, c_time time, c_bool boolean,
    c_gen int GENERATED ALWAYS AS (c_int * 2) STORED,
    c_ident int GENERATED ALWAYS AS IDENTITY);
CREATE TABLE rcp_autre.articles (id integer, autre_col text, code text);
CREATE UNIQUE INDEX autre_uk ON rcp_autre.articles (autre_col);
INSERT INTO rcp.codes VALUES ('C1', 'premier'), ('C2', 'second');
INSERT INTO rcp.catarticles (categorie) VALUES ('MEUBLES');
INSERT INTO rcp.articles (code, libelle, qte) VALUES ('A1', 'table', 0), ('A2', 'chaise', 5);
)sql";
};
