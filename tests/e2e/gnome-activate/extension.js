// Raises a window as the user's click would: mutter gives a window it did not see the user start
// no focus, and refuses activation requests from X11 clients such as xdotool.
const { Gio } = imports.gi;

const kInterface = `<node>
  <interface name="com.example.qv217r.TestActivate">
    <method name="Activate">
      <arg type="s" direction="in" name="match"/>
      <arg type="b" direction="out" name="found"/>
    </method>
    <method name="List">
      <arg type="s" direction="out" name="windows"/>
    </method>
  </interface>
</node>`;

class Extension {
  enable() {
    this._object = Gio.DBusExportedObject.wrapJSObject(kInterface, this);
    this._object.export(Gio.DBus.session, '/com/example/qv217r/TestActivate');
    this._name = Gio.bus_own_name(Gio.BusType.SESSION, 'com.example.qv217r.TestActivate',
      Gio.BusNameOwnerFlags.NONE, null, null, null);
  }

  disable() {
    this._object.unexport();
    Gio.bus_unown_name(this._name);
  }

  // The first window whose class or title is `match`.
  Activate(match) {
    for (const actor of global.get_window_actors()) {
      const window = actor.get_meta_window();
      if (window.get_wm_class() === match || window.get_title() === match) {
        window.activate(global.get_current_time());
        return true;
      }
    }
    return false;
  }

  // Class and title of every window the shell manages, for a test's failure message.
  List() {
    return global.get_window_actors()
      .map(actor => actor.get_meta_window())
      .map(window => `${window.get_wm_class()}: ${window.get_title()}`)
      .join('\n');
  }
}

function init() {
  return new Extension();
}
