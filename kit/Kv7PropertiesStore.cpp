/*
 * Saves and restores a window's or frame's settings as one database row per user, class name and
 * category. Loaded starts the cycle: a window's store reads at once, while a frame's store joins
 * the hook of its host window. RestoreFrom takes checksums of the current grids, bars and layout,
 * then LireBase fetches the row and passes its columns to the Read methods, which compare those
 * checksums before applying a saved layout. StoreTo gathers the same pieces through the Write
 * methods and EcrireBase upserts them. A successful read must come first, because it is what
 * permits writing.
 */
#include "kit/Kv7PropertiesStore.h"

#include "data/KvFileUtils.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "kit/KvDico.h"
#include "kit/KvGridViewLayout.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/bars/Bars.h"
#include "platform/grid/GridTableView.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QDebug>
#include <QtCore/QtEndian>
#include <QtWidgets/QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <typeinfo>

namespace {

// Row name used while no enclosing frame or window is found; FormName returns it without caching
// it, so a later call looks again.
const QString NoForm = QStringLiteral("-*-");
// Number of slots added when the pop-up vector is full. The vector's size is thus a capacity, and
// FpopupCount says how many slots are in use.
constexpr int PopupRoom = 16;
// Components' properties in NAMEBLOB: magic "KVPS", version, then per component its name and
// its (property name, value) pairs, written with QDataStream.
constexpr quint32 ComponentsMagic = 0x4B565053;
// RestoreComponents ignores a block with another version, so changing this number drops the
// component properties already saved.
constexpr quint16 ComponentsVersion = 1;

// Settings errors never stop a window: the application's handler logs and shows them.
void Report(const std::exception &e) {
    ErrorSink::Traiter(&e);
}

// Runs f; an exception goes to the application's exception handler.
template <typename F> void Guarded(F &&f) {
    // Wrapping each restore step separately lets one unreadable column fail without stopping the
    // steps after it. Exceptions not derived from std::exception still pass through.
    try {
        f();
    } catch (const std::exception &e) {
        Report(e);
    }
}

[[noreturn]] void ReadError() {
    throw Exception(QStringLiteral("Erreur de lecture du flux"));
}

// Integers in the grid, pop-up, bar and layout columns are 4 bytes, low byte first, whatever the
// machine: 258 is written as 02 01 00 00. Reader.I32 is the counterpart.
void PutU32(QByteArray &out, uint32_t v) {
    char b[4];
    qToLittleEndian<uint32_t>(v, b);
    out.append(b, 4);
}

void PutText8(QByteArray &out, const QString &text) {
    const QByteArray b = Kv7Store::ToAnsi(text);
    PutU32(out, uint32_t(b.size()));
    out.append(b);
}

// Cursor over a saved column. It keeps a reference, so the byte array must outlive it. A read that
// does not fit returns false and leaves both the position and the output untouched.
struct Reader {
    const QByteArray &data;
    qsizetype pos = 0;
    bool I32(int32_t &v) {
        if (data.size() - pos < 4)
            return false;
        v = qFromLittleEndian<int32_t>(data.constData() + pos);
        pos += 4;
        return true;
    }
    bool Bytes(QByteArray &out, int32_t n) {
        // Comparing the remaining size with n, instead of adding n to pos, avoids overflow on a
        // corrupt length; a negative length is refused too.
        if (n < 0 || data.size() - pos < n)
            return false;
        out = data.mid(pos, n);
        pos += n;
        return true;
    }
    bool Text8(QString &out, int32_t n) {
        QByteArray b;
        if (!Bytes(b, n))
            return false;
        out = DecodeWindows1252(b);
        return true;
    }
};

// Gives the IDX columns their one-digit hexadecimal suffix: 9 gives IDX9, 10 gives IDXA and 15
// gives IDXF. Reading and writing both go through here, so the names agree.
QString ColumnSuffix(int i) {
    return QString::number(i, 16).toUpper();
}

bool IsFrame(const QObject *o) {
    return dynamic_cast<const IKv7Frame *>(o) != nullptr;
}

// The first window up the owner chain that is not a frame.
QWidget *HostForm(const QObject *from) {
    // The walk starts at the parent, so the object itself is not a candidate. Owners that are not
    // widgets are stepped over, and a frame is skipped even when it is a top-level window.
    for (QObject *o = from ? from->parent() : nullptr; o; o = o->parent()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (w && w->isWindow() && !IsFrame(w))
            return w;
    }
    return nullptr;
}

} // namespace

namespace Kv7Store {

uint32_t Adler32(const QByteArray &bytes) {
    uint32_t a = 1, b = 0;
    for (char ch : bytes) {
        // The cast matters where char is signed: bytes from 0x80 up would otherwise be added as
        // negative numbers. For the single byte 'a' (97), a becomes 98 and b becomes 98, giving
        // 0x00620062; empty input gives 1, which differs from the 0 used for a missing control.
        a = (a + uint8_t(ch)) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

QByteArray ToAnsi(const QString &text) {
    // Unicode values of the bytes 0x80 to 0x9F, in order. The index is the offset from 0x80: the
    // euro sign 0x20AC is at 0 and becomes 0x80, the trade mark sign 0x2122 is at 25 and becomes
    // 0x99.
    static const ushort high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QByteArray out;
    out.reserve(text.size());
    // The loop works on UTF-16 units, one output byte for each, so a character stored as a
    // surrogate pair becomes two question marks.
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(char(u));
            continue;
        }
        char mapped = '?';
        for (int i = 0; i < 32; ++i)
            if (high[i] == u) {
                mapped = char(0x80 + i);
                break;
            }
        out.append(mapped);
    }
    return out;
}

QString ClassNameOf(const QObject *object) {
    if (!object)
        return QString();
    // typeid on a dereferenced pointer gives the dynamic type, which is needed for classes without
    // a meta-object of their own. During destruction that type shrinks to the base class whose
    // destructor is running.
    return ClassNameOf(typeid(*object));
}

QString ClassNameOf(const std::type_info &type) {
    // The result includes namespaces and serves as the row's key, so renaming or moving a window
    // class leaves its saved row unfound. If demangling fails, the raw name is used.
    const char *raw = type.name();
    int status = 0;
    char *demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : raw);
    // The demangler allocates its result with malloc, hence free; freeing null after a failure
    // does nothing.
    std::free(demangled);
    return name;
}

} // namespace Kv7Store

// ---------------------------------------------------------------------------------------------
// Tkv7PropertiesStore

Tkv7PropertiesStore::Tkv7PropertiesStore(QObject *AOwner) : QObject(AOwner) {}

Tkv7PropertiesStore::~Tkv7PropertiesStore() {
    // The hook holds plain pointers to its stores, so this one must withdraw before it goes.
    if (FFormHook)
        FFormHook->Retirer(this);
    // QObject would drop these connections only in its own destructor, after the members used by
    // the lambdas are gone.
    QObject::disconnect(FOwnerWatch);
    QObject::disconnect(FLayoutWatch);
}

// Turns a public number into an array index and throws outside the range: with bounds 1 to 7, 3
// gives 2 and 8 throws.
size_t Tkv7PropertiesStore::Slot(int n, int lo, int hi) {
    if (n < lo || n > hi)
        throw Exception(QStringLiteral("Index de valeur hors limites : %1").arg(n));
    return size_t(n - lo);
}

void Tkv7PropertiesStore::AddComponent(QObject *component, const QStringList &properties) {
    FComponents.push_back({component, properties});
}

void Tkv7PropertiesStore::SetLayoutControl(IKv7StoredLayout *v) {
    // The watch on the former control must end first, or its destruction would later clear the
    // pointer to the new one.
    QObject::disconnect(FLayoutWatch);
    FLayoutControl = v;
    // A control that is not a QObject cannot be watched; its owner must then call this with null
    // before destroying it.
    if (auto *o = dynamic_cast<QObject *>(v))
        FLayoutWatch = connect(o, &QObject::destroyed, this, [this] { FLayoutControl = nullptr; });
}

TGUID Tkv7PropertiesStore::Cat() {
    // The handler is asked again on each call as long as it leaves the GUID empty; once it gives
    // another value, that value is kept.
    if (FCat == TGUID::Empty() && OnGetCategoprie)
        OnGetCategoprie(this, FCat);
    return FCat;
}

QString Tkv7PropertiesStore::FormName() {
    if (!FFormName.isEmpty())
        return FFormName;
    for (auto *w = qobject_cast<QWidget *>(parent()); w; w = w->parentWidget())
        if (IsFrame(w) || w->isWindow()) {
            // Caching is essential for the write made while a window is being destroyed: its
            // dynamic type is then already reduced to a base class. LireBase resolves the name
            // earlier, so reading and writing use the same key.
            FFormName = Kv7Store::ClassNameOf(w);
            return FFormName;
        }
    return NoForm;
}

bool Tkv7PropertiesStore::IsConnected() const {
    // A failure while getting the connection counts as not connected, so reads and writes are
    // skipped quietly instead of raising.
    try {
        TKvPgDataBase *db = GetFactDatabase();
        return db && db->Connected();
    } catch (...) {
        return false;
    }
}

TGridTableView *Tkv7PropertiesStore::FindGridView(const QString &name) const {
    auto search = [&](QObject *owner) -> TGridTableView * {
        if (!owner)
            return nullptr;
        // The grid view class has no meta-object of its own: its type is checked with RTTI.
        for (QWidget *w : owner->findChildren<QWidget *>())
            if (w->objectName().compare(name, Qt::CaseInsensitive) == 0)
                if (auto *v = dynamic_cast<TGridTableView *>(w))
                    return v;
        return nullptr;
    };
    TGridTableView *v = search(parent());
    // A frame may list a view that sits beside it in its owner, so the owner's descendants are
    // searched second; a view inside the frame wins.
    if (!v && parent() && IsFrame(parent()))
        v = search(parent()->parent());
    return v;
}

TBarManager *Tkv7PropertiesStore::FindBarManager() const {
    auto search = [](QObject *owner) -> TBarManager * {
        return owner ? owner->findChild<TBarManager *>() : nullptr;
    };
    TBarManager *m = search(parent());
    // Same fallback as for grid views: a frame without a bar manager uses one found under its
    // owner.
    if (!m && parent() && IsFrame(parent()))
        m = search(parent()->parent());
    return m;
}

uint32_t Tkv7PropertiesStore::ViewChecksum(TGridTableView *view) const {
    if (!view)
        return 0;
    // Column names are cut by the length of the view's name, without checking the prefix. For a
    // view "Vue", the columns "VueCode" and "VueNom" contribute "Code" and "Nom", so renaming the
    // view and its columns together to a new prefix keeps the checksum.
    const int skip = int(view->objectName().size());
    QString all;
    TGridDataController *dc = view->DataController();
    for (int i = 0; i < dc->ColumnCount(); ++i) {
        const QString rest = dc->Column(i)->Name().mid(skip);
        // A column with this remainder does not count, so adding or removing it leaves saved
        // layouts valid.
        if (rest != QLatin1String("__st"))
            all += rest;
    }
    return Kv7Store::Adler32(Kv7Store::ToAnsi(all));
}

uint32_t Tkv7PropertiesStore::BarChecksum() const {
    TBarManager *m = FindBarManager();
    if (!m)
        return 0;
    // Bars come first, then items, in index order; adding, removing, renaming or reordering one
    // normally changes the checksum, and the saved bar layout is then ignored.
    QString all;
    for (int i = 0; i < m->BarCount(); ++i)
        all += m->Bar(i)->Name();
    for (int i = 0; i < m->ItemCount(); ++i)
        all += m->Item(i)->Name();
    return Kv7Store::Adler32(Kv7Store::ToAnsi(all));
}

uint32_t Tkv7PropertiesStore::LayoutChecksum() const {
    if (!FLayoutControl)
        return 0;
    QString all = FLayoutControl->ChildControlNames().join(QString());
    // Version 0 adds nothing, so the checksum depends on the child names alone; version 3 appends
    // "#3" and so invalidates layouts saved under another number.
    if (FVersionDisposition != 0)
        all += QLatin1Char('#') + QString::number(FVersionDisposition);
    return Kv7Store::Adler32(Kv7Store::ToAnsi(all));
}

uint32_t Tkv7PropertiesStore::GridViewChecksum(const QString &name) const {
    // Looks up the value taken by RestoreFrom rather than computing it now. An unlisted name gives
    // 0, as does a view that was not found at that time.
    for (const TkvGridViewCheckSum &c : FGridViewCheksums)
        if (c.nameView.compare(name, Qt::CaseInsensitive) == 0)
            return c.checksumView;
    return 0;
}

// --- components' properties (NAMEBLOB) ---

QByteArray Tkv7PropertiesStore::SaveComponents() const {
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // The stream version is fixed here and in RestoreComponents because the encoding of QVariant
    // depends on it; the two must change together.
    out.setVersion(QDataStream::Qt_6_0);
    int count = 0;
    // The count precedes the entries, so destroyed components, whose QPointer is null, must be
    // left out here exactly as in the loop below. With none left, the result is empty and
    // RestoreFrom skips it.
    for (const TKvStoreComponent &c : FComponents)
        count += c.Component ? 1 : 0;
    if (count == 0)
        return data;
    out << ComponentsMagic << ComponentsVersion << qint32(count);
    for (const TKvStoreComponent &c : FComponents) {
        if (!c.Component)
            continue;
        out << c.Component->objectName() << qint32(c.Properties.size());
        for (const QString &p : c.Properties)
            out << p << c.Component->property(p.toUtf8().constData());
    }
    return data;
}

void Tkv7PropertiesStore::RestoreComponents(const QByteArray &data) {
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint16 version = 0;
    qint32 count = 0;
    in >> magic >> version >> count;
    // A foreign or older block is ignored without an error, whereas a block that starts correctly
    // and then breaks off raises one.
    if (in.status() != QDataStream::Ok || magic != ComponentsMagic || version != ComponentsVersion)
        return;
    for (qint32 i = 0; i < count; ++i) {
        QString name;
        qint32 n = 0;
        in >> name >> n;
        if (in.status() != QDataStream::Ok)
            ReadError();
        // The target may stay null when the component has gone or been renamed. Its pairs are
        // still read below, since skipping them would leave the stream in the middle of an entry.
        const TKvStoreComponent *target = nullptr;
        for (const TKvStoreComponent &c : FComponents)
            if (c.Component && c.Component->objectName().compare(name, Qt::CaseInsensitive) == 0) {
                target = &c;
                break;
            }
        for (qint32 k = 0; k < n; ++k) {
            QString prop;
            QVariant value;
            in >> prop >> value;
            if (in.status() != QDataStream::Ok)
                ReadError();
            // Names are checked against the current list, so a property no longer listed is not
            // applied. An invalid value, as saved for a property the object did not have, is
            // skipped too.
            if (target && target->Properties.contains(prop, Qt::CaseInsensitive) && value.isValid())
                target->Component->setProperty(prop.toUtf8().constData(), value);
        }
    }
}

// --- reading ---

void Tkv7PropertiesStore::RestoreFrom() {
    if (FFlgRefresh)
        return;
    // Checksums are taken before saved layouts are applied, so they describe the controls as
    // built. The Read methods compare against them, and the Write methods store these same values
    // later.
    FGridViewCheksums.clear();
    for (const QString &line : std::as_const(FGridView))
        FGridViewCheksums.push_back({line, ViewChecksum(FindGridView(line))});
    FCheckSumlayer = LayoutChecksum();
    FCheckSumBar = BarChecksum();
    if (OnBeforeRestore)
        OnBeforeRestore(this);
    if (!IsConnected())
        return;
    // Set only once connected, so a call made without a connection can be repeated. Setting it
    // before the read also stops handlers called during the restore from starting another one.
    FFlgRefresh = true;
    QByteArray stream;
    // LireBase has already applied the other columns by the time the component properties are set.
    // OnValuesLoaded follows even when there is no row, so the owner can rely on it.
    if (LireBase(stream) && !stream.isEmpty())
        Guarded([&] { RestoreComponents(stream); });
    if (OnValuesLoaded)
        OnValuesLoaded(this);
}

TLigneParametresFenetre Tkv7PropertiesStore::LireLigne(const QString &ANom, const TGUID &ACat) {
    const std::unique_ptr<TKvPgSql> q = RequeteLigne(ANom, ACat);
    q->Execute();
    return LigneDe(*q, ANom, ACat);
}

std::unique_ptr<TKvPgSql> Tkv7PropertiesStore::RequeteLigne(const QString &ANom, const TGUID &ACat) {
    // The user's id is the left side of the join, so a user without saved settings still yields a
    // row, with a null ID. That tells a first use, where writing is allowed, from an unknown user,
    // where it is not.
    auto q = TKvPgSql::CreateRead(
        QStringLiteral(
            "select u.id as UTILISATEUR, s.*\r\n"
            "  from (select public.get_current_user_id() as id) u\r\n"
            "  left join SAVEPARAMFENETRES s on s.IDUSER = u.id and s.NOM = :NOM and s.CAT = :CAT"),
        true);
    q->ParamByName(QStringLiteral("NOM"))->SetAsString(ANom);
    q->ParamByName(QStringLiteral("CAT"))->SetUUID(ACat);
    return q;
}

TLigneParametresFenetre Tkv7PropertiesStore::LigneDe(const TKvPgSql &AExecutee, const QString &ANom,
                                                     const TGUID &ACat) {
    const TKvPgSql *q = &AExecutee;
    TLigneParametresFenetre l;
    l.Nom = ANom;
    l.Cat = ACat;
    // No row at all leaves both flags false, so the store can neither restore nor write.
    if (q->Eof())
        return l;
    l.Utilisateur = !q->AsIsNull(QStringLiteral("UTILISATEUR"));
    l.Trouvee = !q->AsIsNull(QStringLiteral("ID"));
    if (!l.Trouvee)
        return l;
    for (int i = 1; i <= 7; ++i) {
        l.Val[i - 1] = q->AsFloat64(QStringLiteral("VAL%1").arg(i));
        l.St[i - 1] = q->AsString(QStringLiteral("ST%1").arg(i));
        l.Dt[i - 1] = q->AsDateTime(QStringLiteral("DT%1").arg(i));
    }
    for (int i = 0; i < 16; ++i)
        l.Idx[i] = q->AsInt32(QStringLiteral("IDX") + ColumnSuffix(i));
    auto column = [&](const char *name) {
        QByteArray bytes;
        // A column absent from the result gives empty bytes, which LireBase treats as nothing to
        // restore.
        if (q->IndexName(QLatin1String(name)) < 0)
            return bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        q->ReadBlobToStream(QLatin1String(name), &buf);
        return bytes;
    };
    l.NameBlob = column("NAMEBLOB");
    l.Dico = column("DICO");
    l.VuesBlob = column("VUESBLOB");
    l.VueState = column("VUESTATE");
    l.PopupVues = column("POPUPVUES");
    l.BarManager = column("BARMANAGER");
    l.LayoutControl = column("LAYOUTCONTROL");
    return l;
}

void Tkv7PropertiesStore::SetLigneLue(TLigneParametresFenetre ALigne) {
    FLigneLue = std::make_unique<TLigneParametresFenetre>(std::move(ALigne));
}

bool Tkv7PropertiesStore::LireBase(QByteArray &AStream) {
    // Writing is forbidden until the read succeeds, so a failed read cannot lead to overwriting a
    // row that was never seen.
    FStoreAllowed = false;
    FHasSavedValues = false;
    // Taking the prepared row out first makes it serve at most once, even when this call returns
    // early or the row belongs to another name or category.
    std::unique_ptr<TLigneParametresFenetre> lue = std::move(FLigneLue);
    if (!IsConnected())
        return false;
    try {
        const TLigneParametresFenetre l = lue && lue->Nom == FormName() && lue->Cat == Cat()
                                              ? std::move(*lue)
                                              : LireLigne(FormName(), Cat());
        FStoreAllowed = l.Utilisateur;
        FHasSavedValues = l.Trouvee;
        // Without a row the free values keep what they held, and FStoreAllowed stays true for a
        // known user so that the first save can insert one.
        if (!FHasSavedValues)
            return false;
        std::copy(std::begin(l.Val), std::end(l.Val), std::begin(FVal));
        std::copy(std::begin(l.St), std::end(l.St), std::begin(FSt));
        std::copy(std::begin(l.Dt), std::end(l.Dt), std::begin(FDt));
        std::copy(std::begin(l.Idx), std::end(l.Idx), std::begin(FIdx));
        AStream = l.NameBlob;
        // The dictionary must be loaded before the grid column: LoadOptionGridView takes its
        // word-wrap options from it.
        Guarded([&] {
            if (!l.Dico.isEmpty())
                KvDico::Load(l.Dico, FDico);
        });
        struct Col {
            const QByteArray &bytes;
            void (Tkv7PropertiesStore::*reader)(const QByteArray &);
        };
        // Each reader runs under its own guard, and a failure in one does not withdraw the
        // permission to write. Empty columns are not passed on.
        for (const Col &c : {Col{l.VuesBlob, &Tkv7PropertiesStore::ReadVuesBlob},
                             Col{l.VueState, &Tkv7PropertiesStore::ReadVueState},
                             Col{l.PopupVues, &Tkv7PropertiesStore::ReadPopupVues},
                             Col{l.BarManager, &Tkv7PropertiesStore::ReadBarManager},
                             Col{l.LayoutControl, &Tkv7PropertiesStore::ReadLayoutControl}})
            Guarded([&] {
                if (!c.bytes.isEmpty())
                    (this->*c.reader)(c.bytes);
            });
        return true;
    } catch (const std::exception &e) {
        FStoreAllowed = false;
        Report(e);
        return false;
    }
}

void Tkv7PropertiesStore::LoadOptionGridView(TGridTableView *view, const QByteArray &layout) {
    try {
        KvGridViewLayout::RestoreFromStream(view, layout, view->objectName(),
                                            parent() ? parent()->objectName() : QString());
    } catch (const std::exception &e) {
        // A layout the view cannot take is ignored; the view keeps its own.
        ErrorSink::Journaliser(e, QStringLiteral("Disposition de ") + view->objectName());
    }
    if (!FDico)
        return;
    TGridDataController *dc = view->DataController();
    // These options are applied after the layout, and even when the layout was refused, so they
    // have the last word on word wrap in label columns.
    FDico->ScanekeyFiltre(
        [&](const QString &key, const QVariant &value) {
            if (!value.isValid() || value.isNull())
                return;
            for (int i = 0; i < dc->ColumnCount(); ++i) {
                TGridColumn *c = dc->Column(i);
                if (c->Name().compare(key, Qt::CaseInsensitive) == 0) {
                    // The dictionary holds the opposite of WordWrap, as WriteVuesBlob stores it: a
                    // wrapped column is saved as false and comes back as true.
                    if (c->EditorKind() == TGridEditorKind::Label)
                        c->Properties().WordWrap = !value.toBool();
                    break;
                }
            }
        },
        QStringLiteral("Vue@") + view->objectName());
}

// Record layout: name length, name, checksum, layout size, layout. A length below 1 or the end of
// the data stops the loop; a header cut short ends it quietly, while a layout cut short raises an
// error.
void Tkv7PropertiesStore::ReadVuesBlob(const QByteArray &data) {
    Reader r{data};
    int32_t len = 0;
    while (r.I32(len) && len >= 1) {
        QString name;
        int32_t checksum = 0, size = 0;
        if (!r.Text8(name, len) || !r.I32(checksum) || !r.I32(size))
            return;
        QByteArray layout;
        if (!r.Bytes(layout, size))
            ReadError();
        TGridTableView *view = FindGridView(name);
        // The layout bytes were consumed before this test, so a rejected view does not disturb the
        // next record. The cast restores checksums with the top bit set, which were read as
        // negative numbers.
        if (view && uint32_t(checksum) == GridViewChecksum(name) && !layout.isEmpty())
            LoadOptionGridView(view, layout);
    }
}

void Tkv7PropertiesStore::ReadVueState(const QByteArray &data) {
    if (!OnGetVueState)
        return;
    // QBuffer needs a non-const array, hence the local copy.
    QByteArray copy = data;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    OnGetVueState(&buf);
}

void Tkv7PropertiesStore::ClearPopups() {
    // Slots are emptied but kept, so the vector's size stays as capacity while the count returns
    // to 0.
    for (TkvPoppVue &p : FpopupVues)
        p = TkvPoppVue();
    FpopupCount = 0;
}

void Tkv7PropertiesStore::ReadPopupVues(const QByteArray &data) {
    ClearPopups();
    Reader r{data};
    int32_t len = 0;
    while (r.I32(len)) {
        if (len <= 0)
            continue;
        QString name;
        int32_t w = 0, h = 0, size = 0;
        if (!r.Text8(name, len) || !r.I32(w) || !r.I32(h) || !r.I32(size))
            return;
        QByteArray buf;
        if (size > 0 && !r.Bytes(buf, size))
            ReadError();
        // Growth happens only when the slots are used up: with 16 slots filled, the next entry
        // enlarges the vector to 32.
        if (FpopupCount >= int(FpopupVues.size()))
            FpopupVues.resize(FpopupVues.size() + PopupRoom);
        FpopupVues[size_t(FpopupCount++)] = TkvPoppVue{name, w, h, buf, 0};
    }
}

void Tkv7PropertiesStore::ReadBarManager(const QByteArray &data) {
    TBarManager *m = FindBarManager();
    // The first 4 bytes are the checksum, so a column of 4 bytes or fewer has no layout to load.
    if (!m || data.size() <= 4)
        return;
    if (qFromLittleEndian<uint32_t>(data.constData()) == FCheckSumBar)
        m->LoadFromStream(data.mid(4));
}

void Tkv7PropertiesStore::ReadLayoutControl(const QByteArray &data) {
    if (!FLayoutControl || data.size() < 4)
        return;
    // With a different set of child controls or another VersionDisposition, the saved layout is
    // left unapplied and the control keeps its own.
    if (qFromLittleEndian<uint32_t>(data.constData()) == FCheckSumlayer)
        FLayoutControl->LoadLayoutFromStream(data.mid(4));
}

// --- writing ---

void Tkv7PropertiesStore::StoreTo(bool) {
    // FStoreAllowed comes from LireBase, so a store that has not read its row writes nothing;
    // after clear, FClear blocks writing for good.
    if (FClear || !FStoreAllowed || !IsConnected())
        return;
    Guarded([&] {
        // The owner fills in its values first so that they are part of this write. If its handler
        // throws, the row is left as it was.
        if (OnSaveValues)
            OnSaveValues(this);
        EcrireBase(SaveComponents());
    });
}

QByteArray Tkv7PropertiesStore::WriteVuesBlob() {
    QByteArray out;
    for (const QString &line : std::as_const(FGridView)) {
        TGridTableView *view = FindGridView(line);
        if (!view)
            continue;
        // Not const, unlike the pop-up and bar writers: besides returning the layouts, this loop
        // puts the word-wrap options into the dictionary.
        const QByteArray layout = KvGridViewLayout::StoreToStream(
            view, view->objectName(), parent() ? parent()->objectName() : QString());
        TGridDataController *dc = view->DataController();
        for (int i = 0; i < dc->ColumnCount(); ++i) {
            TGridColumn *c = dc->Column(i);
            if (c->EditorKind() == TGridEditorKind::Label)
                SetDico(QStringLiteral("Vue@") + line, c->Name(), !c->Properties().WordWrap);
        }
        PutText8(out, line);
        // The checksum is the one from the last RestoreFrom, not a new one, so the record stays
        // tied to the columns the view had when it was built.
        PutU32(out, GridViewChecksum(line));
        PutU32(out, uint32_t(layout.size()));
        out.append(layout);
    }
    return out;
}

QByteArray Tkv7PropertiesStore::WriteVueState() {
    if (!OnSetVueState)
        return QByteArray();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    OnSetVueState(&buf);
    return bytes;
}

QByteArray Tkv7PropertiesStore::WritePopupVues() const {
    QByteArray out;
    for (int i = 0; i < FpopupCount; ++i) {
        const TkvPoppVue &p = FpopupVues[size_t(i)];
        PutText8(out, p.name);
        PutU32(out, uint32_t(p.width));
        PutU32(out, uint32_t(p.Height));
        PutU32(out, uint32_t(p.buf.size()));
        out.append(p.buf);
    }
    return out;
}

QByteArray Tkv7PropertiesStore::WriteBarManager() const {
    TBarManager *m = FindBarManager();
    if (!m)
        return QByteArray();
    // An empty layout yields an empty column instead of a lone checksum.
    const QByteArray layout = m->SaveToStream();
    if (layout.isEmpty())
        return QByteArray();
    QByteArray out;
    PutU32(out, FCheckSumBar);
    return out + layout;
}

QByteArray Tkv7PropertiesStore::WriteLayoutControl() const {
    if (!FLayoutControl)
        return QByteArray();
    QByteArray out;
    PutU32(out, FCheckSumlayer);
    return out + FLayoutControl->SaveLayoutToStream();
}

QByteArray Tkv7PropertiesStore::SaveALLDico() const {
    return FDico ? KvDico::Save(*FDico) : QByteArray();
}

void Tkv7PropertiesStore::EcrireBase(const QByteArray &AStream) {
    static const QStringList blobs = {QStringLiteral("NAMEBLOB"),     QStringLiteral("VUESBLOB"),
                                      QStringLiteral("VUESTATE"),     QStringLiteral("POPUPVUES"),
                                      QStringLiteral("DICO"),         QStringLiteral("BARMANAGER"),
                                      QStringLiteral("LAYOUTCONTROL")};
    // Built once and reused. Parameters carry the column names, so the binding below can rebuild
    // them by number. The conflict clause replaces an existing row and needs a unique constraint
    // on IDUSER, NOM and CAT.
    static const QString sql = [] {
        QStringList cols;
        for (int i = 1; i <= 7; ++i)
            cols << QStringLiteral("VAL%1").arg(i);
        for (int i = 0; i < 16; ++i)
            cols << QStringLiteral("IDX") + ColumnSuffix(i);
        for (int i = 1; i <= 7; ++i)
            cols << QStringLiteral("ST%1").arg(i);
        for (int i = 1; i <= 7; ++i)
            cols << QStringLiteral("DT%1").arg(i);
        cols << blobs;
        QStringList params, sets;
        for (const QString &c : cols) {
            params << QLatin1Char(':') + c;
            sets << c + QStringLiteral(" = excluded.") + c;
        }
        return QStringLiteral("insert into SAVEPARAMFENETRES (IDUSER, NOM, CAT, %1)\r\n"
                              "values (public.get_current_user_id(), :NOM, :CAT, %2)\r\n"
                              "on conflict (IDUSER, NOM, CAT) do update set %3")
            .arg(cols.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")),
                 sets.join(QStringLiteral(", ")));
    }();
    try {
        auto q = TKvPgSql::CreateWrite(sql, true);
        q->ParamByName(QStringLiteral("NOM"))->SetAsString(FormName());
        q->ParamByName(QStringLiteral("CAT"))->SetUUID(Cat());
        for (int i = 1; i <= 7; ++i) {
            q->ParamByName(QStringLiteral("VAL%1").arg(i))->SetAsDouble(FVal[i - 1]);
            // Texts are cut to 256 characters when written; the value in memory stays whole.
            q->ParamByName(QStringLiteral("ST%1").arg(i))->SetAsString(FSt[i - 1].left(256));
            TKvPgParam *dt = q->ParamByName(QStringLiteral("DT%1").arg(i));
            // A date of 0 or below means no date and is stored as null.
            if (FDt[i - 1] > 0)
                dt->SetAsDateTime(FDt[i - 1]);
            else
                dt->SetNull();
        }
        for (int i = 0; i < 16; ++i)
            q->ParamByName(QStringLiteral("IDX") + ColumnSuffix(i))->SetAsInteger(FIdx[i]);
        // The grid layouts go first: they add their column options to the dictionary.
        const QByteArray vues = WriteVuesBlob();
        // The order must match the blobs list, since values are bound by position. A braced list
        // is evaluated from left to right, so dictionary entries added by the view-state handler
        // are also included in the saved dictionary.
        const QByteArray values[] = {AStream,
                                     vues,
                                     WriteVueState(),
                                     WritePopupVues(),
                                     SaveALLDico(),
                                     WriteBarManager(),
                                     WriteLayoutControl()};
        for (int i = 0; i < blobs.size(); ++i)
            q->ParamByName(blobs[i])->SetAsBytes(values[i]);
        q->Execute();
        q->Close();
    } catch (const std::exception &e) {
        Report(e);
    }
}

void Tkv7PropertiesStore::clear() {
    if (!IsConnected())
        return;
    auto q =
        TKvPgSql::CreateWrite(QStringLiteral("delete from SAVEPARAMFENETRES where IDUSER = "
                                             "public.get_current_user_id() and NOM = :NOM and CAT = :CAT"),
                              true);
    q->ParamByName(QStringLiteral("NOM"))->SetAsString(FormName());
    q->ParamByName(QStringLiteral("CAT"))->SetUUID(Cat());
    q->Execute();
    q->Close();
    // Reached only after the delete succeeds: a failure, or a missing connection, leaves the store
    // able to write.
    FClear = true;
}

// --- dictionary and pop-ups ---

QVariant Tkv7PropertiesStore::GetDico(const QString &section, const QString &key) const {
    // A store that has no dictionary yet returns an invalid QVariant and does not create one.
    return FDico ? FDico->GetItems(section + QLatin1Char('.') + key) : QVariant();
}

void Tkv7PropertiesStore::SetDico(const QString &section, const QString &key, const QVariant &Value) {
    if (!FDico)
        FDico = std::make_unique<TDictionnaire>();
    FDico->Add(section + QLatin1Char('.') + key, Value);
}

void Tkv7PropertiesStore::ForEach(const std::function<void(const QString &, const QVariant &)> &Aproc,
                                  const QString &Afiltre) const {
    if (FDico)
        FDico->ScanekeyFiltre(Aproc, Afiltre);
}

int Tkv7PropertiesStore::IndexOfPopupName(const QString &name) {
    for (int i = 0; i < FpopupCount; ++i)
        if (FpopupVues[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    if (FpopupCount >= int(FpopupVues.size()))
        FpopupVues.resize(FpopupVues.size() + PopupRoom);
    // A missing name is added with zero size and no layout, so merely asking for an entry makes it
    // part of the next save.
    FpopupVues[size_t(FpopupCount)] = TkvPoppVue{name, 0, 0, QByteArray(), 0};
    return FpopupCount++;
}

TkvPoppVue &Tkv7PropertiesStore::GetPopupVues(const QString &name) {
    // The reference is good only until the vector grows: another lookup that appends a name may
    // move the entries.
    return FpopupVues[size_t(IndexOfPopupName(name))];
}

// --- life cycle ---

void Tkv7PropertiesStore::Loaded() {
    QObject *owner = parent();
    if (!owner)
        return;
    if (IsFrame(owner)) {
        // A frame's store only registers here and does not read; RestoreFrom has to be called
        // separately. Without a host window nothing is registered.
        if (QWidget *form = HostForm(owner))
            TStoreFormHook::Inscrire(this, form);
        return;
    }
    // Dropping the earlier watch keeps a repeated call from writing twice at destruction.
    QObject::disconnect(FOwnerWatch);
    // Destroying a widget announces it before its children go, so the store and the controls
    // it reads are still there.
    FOwnerWatch = connect(owner, &QObject::destroyed, this, [this] {
        // Active is tested when the owner goes, so changing it after Loaded still takes effect.
        if (FActive)
            StoreTo(true);
    });
    if (FActive)
        RestoreFrom();
}

// ---------------------------------------------------------------------------------------------
// TStoreFormHook

TStoreFormHook::TStoreFormHook(QWidget *AForm) : QObject(AForm) {
    // The hook is a child of the form, so the form deletes it and no other owner is needed.
    connect(AForm, &QObject::destroyed, this, [this] { FormDestroying(); });
}

TStoreFormHook::~TStoreFormHook() {
    // Stores may outlive the hook; clearing their pointer keeps their destructors from calling a
    // deleted object.
    for (Tkv7PropertiesStore *s : std::as_const(FStores))
        s->FFormHook = nullptr;
}

void TStoreFormHook::Inscrire(Tkv7PropertiesStore *AStore, QWidget *AForm) {
    TStoreFormHook *hook = nullptr;
    // The hook has no meta-object of its own, so it is found by C++ type among the direct
    // children. The assignment in the condition leaves hook null when the last child tested is not
    // one.
    for (QObject *c : AForm->children())
        if ((hook = dynamic_cast<TStoreFormHook *>(c)))
            break;
    if (!hook)
        hook = new TStoreFormHook(AForm);
    // A store already registered here is not added twice; one registered with another window is
    // moved, so it belongs to a single hook.
    if (AStore->FFormHook == hook)
        return;
    if (AStore->FFormHook)
        AStore->FFormHook->Retirer(AStore);
    hook->FStores.append(AStore);
    AStore->FFormHook = hook;
}

void TStoreFormHook::Retirer(Tkv7PropertiesStore *AStore) {
    FStores.removeAll(AStore);
    // The pointer is cleared only if it still refers to this hook, so a registration elsewhere
    // survives.
    if (AStore->FFormHook == this)
        AStore->FFormHook = nullptr;
}

void TStoreFormHook::EcrireStores(QObject *ARoot) {
    if (!ARoot)
        return;
    // The store declares no meta-object of its own: it is recognised by its C++ type.
    QList<QObject *> objets = ARoot->findChildren<QObject *>();
    // findChildren leaves out the root itself, which may be a store.
    objets.prepend(ARoot);
    for (QObject *o : std::as_const(objets))
        if (auto *s = dynamic_cast<Tkv7PropertiesStore *>(o); s && s->FFormHook) {
            TStoreFormHook *hook = s->FFormHook;
            // Withdrawing before writing keeps FormDestroying from saving the store again later.
            // An inactive store is withdrawn as well but not written.
            hook->Retirer(s);
            if (s->Active())
                s->StoreTo(true);
        }
}

void TStoreFormHook::FormDestroying() {
    // Writing runs owner handlers that may withdraw or delete stores, so the loop walks a copy.
    // Checking FStores before using the pointer skips a store that has gone in the meantime.
    const QList<Tkv7PropertiesStore *> stores = FStores;
    for (Tkv7PropertiesStore *s : stores)
        if (FStores.contains(s) && s->Active())
            s->StoreTo(true);
}
