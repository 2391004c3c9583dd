#pragma once
// Every window of the program, by objectName, for the tests that must reach
// them all (keys, accessibility): a window that is not here is not checked,
// so a new window is added here as it is made.
#include <QDialog>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>
#include <vector>

#include "TestSupport.h"
#include "gui/catalogue/frmCestino.h"
#include "gui/help/frmGuida.h"
#include "gui/output/frmExpCartoline.h"
#include "gui/output/frmGalleria.h"
#include "gui/output/frmSlideshow_Euro_01.h"
#include "gui/output/frmStampaCartolina.h"
#include "gui/output/frmStatistiche.h"
#include "gui/photos/frmZoom.h"
#include "gui/search/frmElencoSchede.h"
#include "gui/search/frmInVendita.h"
#include "gui/search/frmTrovaCartoline.h"
#include "gui/sheet/FrameSource.h"
#include "gui/sheet/dlgAvanzamento.h"
#include "gui/sheet/frmAllegaCartella.h"
#include "gui/sheet/frmImporta.h"
#include "gui/sheet/frmVersioni.h"
#include "gui/sheet/frmWebCam.h"
#include "gui/shell/frmInfo.h"
#include "gui/shell/frmSplash.h"

namespace AllWindows {

// A webcam window without a camera behind it.
class NoCamera : public TFrameSource {
protected:
    bool switchOn() override { return false; }
    void switchOff() override {}
};

// The windows of the window set live as long as the program; the others are
// made for one use, shown modally and destroyed.
enum class Kind { OfTheSet, PerUse };

struct Window {
    const char* name;
    Kind kind;
    // Over the record sheet, open on a collection; a per-use window is the
    // caller's to delete.
    std::function<QWidget*(TWindowSet& windows, TfrmCartoline* sheet)> make;
};

// A short list for the import window to read, beside the open collection.
inline QString importList(TfrmCartoline* sheet)
{
    const QString path = QFileInfo(sheet->state().archivePath).absolutePath() + QStringLiteral("/elenco.csv");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write("Nome;Produttore\nLocomotiva;Rivarossi\n");
    return path;
}

inline const std::vector<Window>& list()
{
    using K = Kind;
    static const std::vector<Window> windows = {
        {"frmPassword", K::OfTheSet, [](TWindowSet& w, TfrmCartoline*) { return (QWidget*)w.frmPassword; }},
        {"frmCambiaPassword", K::OfTheSet, [](TWindowSet& w, TfrmCartoline*) { return (QWidget*)w.frmCambiaPassword; }},
        {"frmAvvio", K::OfTheSet, [](TWindowSet& w, TfrmCartoline*) { return (QWidget*)w.frmAvvio; }},
        {"frmCreaCatalogo", K::OfTheSet, [](TWindowSet& w, TfrmCartoline*) { return (QWidget*)w.frmCreaCatalogo; }},
        {"frmApriCatalogo", K::OfTheSet, [](TWindowSet& w, TfrmCartoline*) { return (QWidget*)w.frmApriCatalogo; }},
        {"frmCartoline", K::OfTheSet, [](TWindowSet& w, TfrmCartoline*) { return (QWidget*)w.frmCartoline; }},
        {"frmGuida", K::PerUse, [](TWindowSet&, TfrmCartoline* s) { return (QWidget*)new TfrmGuida(s); }},
        {"frmInfo", K::PerUse, [](TWindowSet&, TfrmCartoline* s) { return (QWidget*)new TfrmInfo(s); }},
        {"frmSplash", K::PerUse, [](TWindowSet&, TfrmCartoline* s) { return (QWidget*)new TfrmSplash(s); }},
        {"frmZoom", K::PerUse, [](TWindowSet&, TfrmCartoline* s) { return (QWidget*)new TfrmZoom(s); }},
        {"frmSlideshow_Euro_01", K::PerUse,
         [](TWindowSet&, TfrmCartoline* s) {
             return (QWidget*)new TfrmSlideshow_Euro_01(s, s->state().archivePath, s->state().archiveName);
         }},
        {"frmWebCam", K::PerUse,
         [](TWindowSet&, TfrmCartoline* s) {
             return (QWidget*)new TfrmWebCam(s, CompanionFiles::Photo::A, std::make_unique<NoCamera>());
         }},
        {"frmAllegaCartella", K::PerUse,
         [](TWindowSet&, TfrmCartoline* s) { return (QWidget*)new TfrmAllegaCartella(s, s->state().attachments); }},
        {"frmTrovaCartoline", K::PerUse,
         [](TWindowSet&, TfrmCartoline* s) { return (QWidget*)new TfrmTrovaCartoline(s, s->state().archivePath); }},
        {"frmInVendita", K::PerUse,
         [](TWindowSet&, TfrmCartoline* s) { return (QWidget*)new TfrmInVendita(s, s->state().archivePath); }},
        {"frmElencoSchede", K::PerUse,
         [](TWindowSet&, TfrmCartoline* s) {
             return (QWidget*)new TfrmElencoSchede(s, s->state().archivePath, QStringLiteral("tutte le schede"),
                                                   {1, 2});
         }},
        {"frmStampaCartolina", K::PerUse,
         [](TWindowSet&, TfrmCartoline* s) { return (QWidget*)new TfrmStampaCartolina(s, s->shownCard()); }},
        {"frmAnteprimaCartolina", K::PerUse,
         [](TWindowSet&, TfrmCartoline* s) { return (QWidget*)new TfrmAnteprimaCartolina(s, s->shownCard()); }},
        {"frmExpCartoline", K::PerUse,
         [](TWindowSet&, TfrmCartoline* s) { return (QWidget*)new TfrmExpCartoline(s, s->state().archivePath); }},
        {"frmGalleria", K::PerUse,
         [](TWindowSet&, TfrmCartoline* s) {
             return (QWidget*)new TfrmGalleria(s, s->state().archivePath, s->state().archiveName);
         }},
        {"frmStatistiche", K::PerUse,
         [](TWindowSet&, TfrmCartoline* s) {
             return (QWidget*)new TfrmStatistiche(s, s->state().archivePath, s->state().archiveName);
         }},
        {"frmImporta", K::PerUse,
         [](TWindowSet&, TfrmCartoline* s) {
             return (QWidget*)new TfrmImporta(s, importList(s), s->state().archivePath, s->state().archiveName);
         }},
        {"frmVersioni", K::PerUse,
         [](TWindowSet&, TfrmCartoline* s) { return (QWidget*)new TfrmVersioni(s, s->state().archivePath, 1); }},
        {"frmCestino", K::PerUse, [](TWindowSet&, TfrmCartoline* s) { return (QWidget*)new TfrmCestino(s); }},
        {"dlgAvanzamento", K::PerUse,
         [](TWindowSet&, TfrmCartoline* s) {
             return (QWidget*)new TdlgAvanzamento(s, QStringLiteral("dlgAvanzamento"), QStringLiteral(" Importazione"),
                                                  QStringLiteral("Importazione delle schede in corso..."));
         }},
        {"dlgAnnullamento", K::PerUse,
         [](TWindowSet&, TfrmCartoline* s) {
             return (QWidget*)new TdlgAvanzamento(s, QStringLiteral("dlgAnnullamento"),
                                                  QStringLiteral(" Annullamento dell'importazione"),
                                                  QStringLiteral("Le schede importate vengono tolte dall'archivio..."));
         }},
    };
    return windows;
}

// The entry named `name`; the list holds every name the tests ask for.
inline const Window& named(const QString& name)
{
    for (const Window& w : list())
        if (name == QLatin1String(w.name))
            return w;
    qFatal("no window %s in the list", qPrintable(name));
}

} // namespace AllWindows
