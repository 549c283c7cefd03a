// SPDX-License-Identifier: GPL-3.0-or-later
// The General, Video and Audio pages.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>

#include "app/settings/app_settings.h"
#include "app/commands/command_ids.h"
#include "app/dialogs/preferences/preference_pages.h"
#include "app/dialogs/preferences/preferences_host.h"
#include "platform/default_programs.h"
#include "platform/startup_ini.h"
#include "platform/string_table.h"

namespace {

// Index lists store the position: Auto is 0, Off is 1 and On is 2. Three settings on this page
// share this list.
const QStringList kAutoOffOn{QStringLiteral("Auto"), QStringLiteral("Off"), QStringLiteral("On")};
// The key under which the one-instance flag is kept in the startup file of the data folder, not in
// CAppSettings.
const QString kOneInstance = QStringLiteral("OneInstance");

}  // namespace

// Builds the General page. Most rows are bound to settings keys; the one-instance checkbox and the
// association button are handled by this class itself.
CPropertyPageGeneral::CPropertyPageGeneral(QWidget* parent) : CPreferencePage(333, QStringLiteral("General"), parent)
{
    auto* form = new QFormLayout(this);
    AddCheck(*form, 1019, tr("Pause playback when the app window minimized"), &CAppSettings::PlayBack);
    AddCheck(*form, 1021, tr("Play next media on playlist after playback completed"), &CAppSettings::PlayNextMedia);
    // This checkbox is unbound because its value lives in the startup file. Watch only names it
    // c1022 and makes its toggling emit Modified.
    m_oneInstance = new QCheckBox(tr("Allow only one instance"), this);
    form->addRow(m_oneInstance);
    Watch(m_oneInstance, 1022);
    AddCheck(*form, 1029, tr("Continue playback from where it left off"), &CAppSettings::ContinuePlayback);
    AddCheck(*form, 1113, tr("Remember last selected media tracks"), &CAppSettings::RememberLastSelTracks);
    // No update service is configured on this system: no setting that would do nothing.
    AddCheck(*form, 1069, tr("Enable toast notifications"), &CAppSettings::ToastNotifications);
    AddCheck(*form, 1108, tr("Enable searching for network metada on playlist"),
             &CAppSettings::SearchForNetworkMetadata);
    AddCheck(*form, 1118, tr("Enable accurate seeking"), &CAppSettings::EnableDetailedSeeking);
    AddCheck(*form, 1135, tr("Enable \"Play/Pause\" when the screen is clicked"),
             &CAppSettings::EnablePlayPauseOnScreen);
    AddCheck(*form, 1158, tr("Enable thumbnail preview while seeking in media"), &CAppSettings::ThumbnailPreview);
    // With no range given, the spin box accepts the full int range.
    AddNumber(*form, 1062, tr("Seek increment value in media (in seconds):"), &CAppSettings::SeekIncrVal);
    // The default noneValue of 0 means a stored value outside 0..2 shows nothing and is saved back
    // as Auto.
    AddIndexList(*form, 1155, tr("Drop frames when cpu is too slow:"), kAutoOffOn, &CAppSettings::DropFrames);
    auto* associate = new QPushButton(tr("Associate media file types..."), this);
    associate->setObjectName(ControlName(1109));
    form->addRow(associate);
    // The association runs at once on the click, not on Apply. The outcome decides between an
    // information and a warning box, both with the message the call returned.
    connect(associate, &QPushButton::clicked, this, [this] {
        const DefaultPrograms::Result result = DefaultPrograms::AssociateMediaTypes();
        if (result.ok)
            QMessageBox::information(this, Str(57344), result.message);
        else
            QMessageBox::warning(this, Str(57344), result.message);
    });
    // The Advanced group goes last, so its rows are added only after every other row.
    QFormLayout& advanced = AddAdvancedGroup(*form);
    AddCheck(advanced, 1151, tr("Allow non spec compliant optimizations"), &CAppSettings::AllowNonSpecOptimizations);
    AddCheck(advanced, 1152, tr("Generate missing PTS even if it requires parsing future frames"),
             &CAppSettings::CodecGeneratePTS);
    AddCheck(advanced, 1153, tr("Read and decode the streams to fill missing information"),
             &CAppSettings::FindStreamInfo);
    // The minimum of 0 keeps negative values out of this setting.
    AddNumber(advanced, 1154, tr("Stream lowres value supported by decoder:"), &CAppSettings::StreamLowresVal, 0);
    AddIndexList(advanced, 1156, tr("Decoder reorder PTS:"), kAutoOffOn, &CAppSettings::DecoderReorderPTS);
    AddIndexList(advanced, 1157, tr("Don't limit the input buffer size:"), kAutoOffOn, &CAppSettings::InfiniteBuffer);
}

// The bound controls are filled first, then the checkbox is read from the startup file.
void CPropertyPageGeneral::Load(IPreferencesHost& host)
{
    CPreferencePage::Load(host);
    const QString folder = host.DataFolder();
    // The folder is created before it is read; a failure here is not reported, and reading then
    // falls back to 0.
    if (!folder.isEmpty()) QDir().mkpath(folder);
    // Setting the checkbox from the file must not count as a user change.
    const QSignalBlocker quiet(m_oneInstance);
    // With no data folder the box is unchecked. Otherwise a missing OneInstance entry reads as 0,
    // which also leaves it unchecked.
    m_oneInstance->setChecked(!folder.isEmpty() && CStartupIni(folder).GetPrivateProfileInt(kOneInstance, 0) != 0);
}

// The startup file is written before anything else. Each failure returns false so the sheet stays
// open, and the host's settings are then left untouched by this page.
bool CPropertyPageGeneral::Apply(IPreferencesHost& host)
{
    const QString folder = host.DataFolder();
    // An empty data folder fails without a message, unlike the two failures below.
    if (folder.isEmpty()) return false;
    if (!QDir().mkpath(folder)) {
        QMessageBox::critical(this, Str(57344), tr("The folder \"%1\" could not be created.").arg(folder));
        return false;
    }
    if (!CStartupIni(folder).WritePrivateProfileString(kOneInstance, m_oneInstance->isChecked() ? "1" : "0")) {
        QMessageBox::critical(this, Str(57344), tr("\"%1\" could not be written.").arg(CStartupIni::FileName(folder)));
        return false;
    }
    // The bound settings are stored only once the startup file has been written.
    CPreferencePage::Apply(host);
    const CAppSettings& s = host.Settings();
    // No control on this page binds AutoCheckForUpdates, so this passes on whatever value the
    // settings already hold.
    host.SetAutomaticUpdateCheck(s.AutoCheckForUpdates != 0);
    host.SetAccurateSeek(s.EnableDetailedSeeking != 0);
    return true;
}

// Builds the Video page. Every control is bound; Load corrects the driver list and Apply pushes
// the settings that change at run time.
CPropertyPageVideo::CPropertyPageVideo(QWidget* parent) : CPreferencePage(463, QStringLiteral("Video"), parent)
{
    auto* form = new QFormLayout(this);
    AddCheck(*form, 1022, tr("Enable video"), &CAppSettings::EnableVideo);
    AddCheck(*form, 1108, tr("Disable graphical display"), &CAppSettings::DisableGraphicalDisplay);
    AddCheck(*form, 1029, tr("Always on top"), &CAppSettings::VideoAlwaysOnTop);
    AddCheck(*form, 1121, tr("Enable automatic screen rotation "), &CAppSettings::AutoScreenRotation);
    AddCheck(*form, 1160, tr("Enable render batching"), &CAppSettings::EnableVideoRenderBatching);
    AddCheck(*form, 1161, tr("Synchronize with the refresh rate"), &CAppSettings::RenderVSync);
    // Mode numbers as stored; 3 and 4 are the Linux interfaces.
    AddIndexList(*form, 1117, tr("Hardware decoding:"),
                 {QStringLiteral("None"), QStringLiteral("Intel QuickSync"), QStringLiteral("NVIDIA CUVID (NVDEC)"),
                  QStringLiteral("VDPAU"), QStringLiteral("VA-API"), QStringLiteral("Auto")},
                 &CAppSettings::HwAccelMode);
    // The driver list is kept so that Load can re-select it by its mapped name.
    m_driver = AddTextList(*form, 1137, tr("Render driver:"),
                           {QStringLiteral("opengl"), QStringLiteral("opengles2"), QStringLiteral("software")},
                           &CAppSettings::VideoDriverName);
    AddIndexList(*form, 1129, tr("Scale quality:"),
                 {QStringLiteral("Nearest pixel"), QStringLiteral("Linear"), QStringLiteral("Best")},
                 &CAppSettings::ScaleQuality);
    // The position is stored, e.g. "16:9" is saved as 4 and "Fit to window" as 0.
    AddIndexList(
        *form, 1130, tr("Aspect ratio:"),
        {QStringLiteral("Fit to window"), QStringLiteral("Default"), QStringLiteral("1:1"), QStringLiteral("4:3"),
         QStringLiteral("16:9"), QStringLiteral("16:10"), QStringLiteral("2:1"), QStringLiteral("5:4")},
        &CAppSettings::AspectRatio);
    // The returned checkbox gets its tooltip from string 422.
    SetTip(AddCheck(*form, 1162, tr("Enable hardware acceleration decoding options for thumbnail preview window"),
                    &CAppSettings::EnableHwAccelThumnailMaker),
           422);
    // The folder is typed or picked; the text is stored as it stands.
    QLineEdit* path = AddText(*form, 1056, tr("Snapshot folder:"), &CAppSettings::SnapShotFilePath);
    QAction* browse = path->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    connect(browse, &QAction::triggered, this, [this, path] {
        const QString folder = QFileDialog::getExistingDirectory(this, QString(), path->text());
        // A cancelled folder dialog returns an empty string, which leaves the path unchanged.
        if (!folder.isEmpty()) path->setText(folder);
    });
    AddIndexList(*form, 1057, tr("Snapshot file type:"),
                 {QStringLiteral("PNG"), QStringLiteral("BMP"), QStringLiteral("JPEG"), QStringLiteral("TIFF")},
                 &CAppSettings::SnapShotFileExtension);
    AddText(*form, 1119, tr("Snapshot name prefix:"), &CAppSettings::SnapShotPrefix);
    AddCheck(*form, 1113, tr("Number snapshots sequentially"), &CAppSettings::SnapShotSequentialNumber);
    QFormLayout& advanced = AddAdvancedGroup(*form);
    SetTip(AddNumber(advanced, 1062, tr("Video stream index:"), &CAppSettings::WantedVideoIndex), 397);
}

// The base Load first matches the raw stored name; the driver is then matched again by the name
// SdlRenderDriver maps it to.
void CPropertyPageVideo::Load(IPreferencesHost& host)
{
    CPreferencePage::Load(host);
    // A stored Windows name shows as the driver it stands for.
    const QSignalBlocker quiet(m_driver);
    // If no item matches, findText gives -1 and nothing is selected. Because the list is not
    // editable, Apply then keeps the stored name.
    m_driver->setCurrentIndex(m_driver->findText(CAppSettings::SdlRenderDriver(host.Settings().VideoDriverName)));
}

// The bound values are stored first, so each host call below reads the value just applied.
bool CPropertyPageVideo::Apply(IPreferencesHost& host)
{
    CPreferencePage::Apply(host);
    const CAppSettings& s = host.Settings();
    host.SetAlwaysOnTop(s.VideoAlwaysOnTop != 0);
    host.SetScaleQuality(s.ScaleQuality);
    host.SetAspectMode(s.AspectRatio);
    return true;
}

// Builds the Audio page. The device and visualisation lists are unbound and handled in Load and
// Apply; the rest are bound to keys.
CPropertyPageAudio::CPropertyPageAudio(QWidget* parent) : CPreferencePage(466, QStringLiteral("Audio"), parent)
{
    auto* form = new QFormLayout(this);
    AddCheck(*form, 1022, tr("Enable audio"), &CAppSettings::EnableAudio);
    // The device items come from the host at each Load, and the choice is applied as a frame
    // command rather than stored through a binding.
    m_device = new QComboBox(this);
    form->addRow(tr("Audio device:"), m_device);
    Watch(m_device, 1057);
    AddTextList(*form, 1136, tr("Audio driver (Restart required):"),
                {QStringLiteral("pipewire"), QStringLiteral("pulseaudio"), QStringLiteral("alsa"),
                 QStringLiteral("disk"), QStringLiteral("dummy")},
                &CAppSettings::AudioDriverName);
    // Item 0 (None) stands for a stored -1 or any other mode outside 1 and 2; Waves is 1 and RDFT
    // is 2.
    m_visual = new QComboBox(this);
    m_visual->addItems({QStringLiteral("None"), QStringLiteral("Waves"), QStringLiteral("RDFT")});
    form->addRow(tr("Visualizations:"), m_visual);
    Watch(m_visual, 1117);
    QWidget* language = AddText(*form, 1119, tr("Preferred audio language:"), &CAppSettings::PreferredAudioLang);
    QWidget* floats = AddCheck(*form, 1029, tr("Enable audio float support"), &CAppSettings::AudioFloatSupport);
    QWidget* index =
        AddNumber(AddAdvancedGroup(*form), 1062, tr("Audio stream index:"), &CAppSettings::WantedAudioIndex);
    // Each of the three controls gets its tooltip and keeps it shown for 10000 ms, i.e. ten
    // seconds.
    for (auto [control, tip] : {std::pair{floats, 406}, {index, 397}, {language, 395}}) {
        SetTip(control, tip);
        control->setToolTipDuration(10000);
    }
}

// The bound controls are filled, then both unbound lists are refilled with their signals blocked,
// so loading does not emit Modified.
void CPropertyPageAudio::Load(IPreferencesHost& host)
{
    CPreferencePage::Load(host);
    const QSignalBlocker quietDevice(m_device);
    const QSignalBlocker quietVisual(m_visual);
    // The list is rebuilt on every Load, so it reflects the devices the host reports now.
    m_device->clear();
    m_device->addItems(host.AudioDevices());
    // A stored index at or past the end of the list, e.g. 5 with three devices, selects nothing.
    m_device->setCurrentIndex(host.Settings().AudioDeviceIndex < m_device->count() ? host.Settings().AudioDeviceIndex
                                                                                   : -1);
    const int mode = host.Settings().AudioShowMode;
    // For example, a stored 2 shows RDFT, while a stored -1 or 7 shows None.
    m_visual->setCurrentIndex(mode == 1 || mode == 2 ? mode : 0);
}

bool CPropertyPageAudio::Apply(IPreferencesHost& host)
{
    CPreferencePage::Apply(host);
    // Only a selected device sends a command, numbered from kAudioDeviceBase; e.g. the third
    // device sends kAudioDeviceBase + 2. It is sent on every Apply, even when the choice is
    // unchanged.
    if (m_device->currentIndex() >= 0) host.FrameCommand(CommandId::kAudioDeviceBase + m_device->currentIndex());
    // None (0) and no selection (-1) are both stored as -1, the inverse of the mapping in Load.
    const int mode = m_visual->currentIndex() <= 0 ? -1 : m_visual->currentIndex();
    host.Settings().AudioShowMode = mode;
    host.SetVisualMode(mode);
    return true;
}
