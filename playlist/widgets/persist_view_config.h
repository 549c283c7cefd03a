// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>

#include <QString>
#include <QStringList>

class CProfileStore;

// Typed key/value access for a view's remembered layout. Values are kept as text: integers as
// "%d", booleans as "TRUE"/"FALSE", floating point with four decimals, lists joined with ", ".
class PersistViewConfig {
public:
    virtual ~PersistViewConfig() = default;

    // `found` (may be null) tells whether a value exists.
    virtual QString GetSetting(const QString& name, const QString& defaultValue, bool* found = nullptr) const = 0;
    virtual void SetSetting(const QString& name, const QString& value) = 0;
    // Forgets every value of the current configuration.
    virtual void RemoveCurrentConfig() = 0;

    int GetIntSetting(const QString& name, int defaultValue = 0) const;
    bool GetBoolSetting(const QString& name, bool defaultValue = false) const;
    double GetFloatSetting(const QString& name, double defaultValue = 0) const;
    QStringList GetArraySetting(const QString& name) const;

    void SetIntSetting(const QString& name, int value);
    void SetBoolSetting(const QString& name, bool value);
    void SetFloatSetting(const QString& name, double value);
    void SetArraySetting(const QString& name, const QStringList& values);

    static constexpr int kFloatDecimals = 4;
};

// Values held in memory only: the table of defaults.
class PersistViewConfigLocal : public PersistViewConfig {
public:
    QString GetSetting(const QString& name, const QString& defaultValue, bool* found = nullptr) const override;
    void SetSetting(const QString& name, const QString& value) override;
    void RemoveCurrentConfig() override { m_values.clear(); }

    bool IsEmpty() const { return m_values.empty(); }
    const std::map<QString, QString>& Values() const { return m_values; }

private:
    std::map<QString, QString> m_values;
};

// A stored configuration backed by a table of defaults: a value that is not stored is read from
// the defaults, and the defaults can be written back over the stored values.
class PersistViewConfigDefault : public PersistViewConfig {
public:
    QString GetSetting(const QString& name, const QString& defaultValue, bool* found = nullptr) const override;
    void SetSetting(const QString& name, const QString& value) override { WriteSetting(name, value); }

    PersistViewConfigLocal& Defaults() { return m_defaults; }
    bool HasDefaults() const { return !m_defaults.IsEmpty(); }
    // The stored configuration becomes exactly the defaults.
    void ResetConfigDefault();

protected:
    virtual QString ReadSetting(const QString& name, const QString& defaultValue, bool* found) const = 0;
    virtual void WriteSetting(const QString& name, const QString& value) = 0;

private:
    PersistViewConfigLocal m_defaults;
};

// Named profiles of one view. The view's own section holds "CurrentProfiles" and "ActiveProfile";
// a profile's values live in the section view name + "__" + profile name. Without an active
// profile the first listed one is used.
class PersistViewConfigProfiles : public PersistViewConfigDefault {
public:
    explicit PersistViewConfigProfiles(const QString& viewName) : m_viewName(viewName) {}

    const QString& ViewName() const { return m_viewName; }
    QStringList GetProfiles() const;
    void AddProfile(const QString& profile);
    QString GetActiveProfile() const;
    void SetActiveProfile(const QString& profile);

    void RemoveCurrentConfig() override;

protected:
    QString ReadSetting(const QString& name, const QString& defaultValue, bool* found) const override;
    void WriteSetting(const QString& name, const QString& value) override;

    // The storage beneath: sections of named strings.
    virtual QString ReadProfile(const QString& section, const QString& name, const QString& defaultValue,
                                bool* found) const = 0;
    virtual void WriteProfile(const QString& section, const QString& name, const QString& value) = 0;
    virtual void RemoveSection(const QString& section) = 0;

private:
    QString ActiveSection() const;

    QString m_viewName;
};

// Profiles kept in the application's profile store.
class PersistViewConfigWinApp : public PersistViewConfigProfiles {
public:
    PersistViewConfigWinApp(CProfileStore& store, const QString& viewName)
        : PersistViewConfigProfiles(viewName), m_store(store)
    {}

protected:
    QString ReadProfile(const QString& section, const QString& name, const QString& defaultValue,
                        bool* found) const override;
    void WriteProfile(const QString& section, const QString& name, const QString& value) override;
    void RemoveSection(const QString& section) override;

private:
    CProfileStore& m_store;
};
