// Browser remote: signs in over the control WebSocket of the page's own
// origin, follows transport and tracks, and drives them.
(() => {
  "use strict";
  const $ = (id) => document.getElementById(id);
  let socket = null;
  let nextId = 1;
  const pending = new Map();
  let dragging = -1;

  function request(method, params = {}, type = "cmd", extra = {}) {
    return new Promise((resolve, reject) => {
      if (!socket || socket.readyState !== WebSocket.OPEN) return reject(new Error("not connected"));
      const id = String(nextId++);
      pending.set(id, { resolve, reject });
      socket.send(JSON.stringify(Object.assign({ type, id, method, params }, extra)));
    });
  }

  function setStatus(text) { $("status").textContent = text; }

  function showTransport(t) {
    if (!t) return;
    $("play").classList.toggle("active", !!t.playing);
    $("position").textContent = `${(t.barIndex ?? 0) + 1}.${Math.floor(t.beatInBar ?? 0) + 1}`;
    $("tempo").textContent = `${Number(t.bpm ?? 0).toFixed(1)} BPM`;
  }

  function showTracks(mixer) {
    const list = $("tracks");
    const tracks = (mixer && mixer.tracks) || [];
    while (list.children.length > tracks.length) list.lastChild.remove();
    tracks.forEach((track, i) => {
      let row = list.children[i];
      if (!row) {
        row = document.createElement("li");
        const name = document.createElement("span");
        const fader = document.createElement("input");
        fader.type = "range"; fader.min = "0"; fader.max = "2"; fader.step = "0.01";
        fader.setAttribute("aria-label", "Volume");
        const value = document.createElement("span");
        fader.addEventListener("pointerdown", () => { dragging = i; });
        fader.addEventListener("pointerup", () => { dragging = -1; });
        fader.addEventListener("input", () => {
          value.textContent = Number(fader.value).toFixed(2);
          request("track.setVolume", { trackIndex: i, value: Number(fader.value) }).catch(() => {});
        });
        row.append(name, fader, value);
        list.append(row);
      }
      const [name, fader, value] = row.children;
      name.textContent = track.name || `Track ${i + 1}`;
      if (dragging !== i) {
        fader.value = String(track.volume ?? 0);
        value.textContent = Number(track.volume ?? 0).toFixed(2);
      }
    });
  }

  async function refresh() {
    try {
      showTransport(await request("transport.getState"));
      showTracks(await request("mixer.getState"));
    } catch (e) { /* the next tick tries again */ }
  }

  async function enter() {
    $("signin").hidden = true;
    $("remote").hidden = false;
    setStatus("Connected");
    await request("state.subscribe", { topics: ["transport.state", "mixer.state"] }).catch(() => {});
    refresh();
    setInterval(refresh, 500);
  }

  // Resolves once the socket is open; the server closes a connection that
  // waits too long for its sign-in, so the form opens a new one when sent.
  function connect() {
    socket = new WebSocket(`wss://${location.host}/v1/control`);
    const opened = new Promise((resolve, reject) => {
      socket.onopen = resolve;
      socket.onerror = reject;
    });
    socket.onmessage = (event) => {
      if (typeof event.data !== "string") return;
      const message = JSON.parse(event.data);
      if (message.type === "event") {
        if (message.method === "transport.state") showTransport(message.params);
        if (message.method === "mixer.state") showTracks(message.params);
        return;
      }
      const waiter = pending.get(message.id);
      if (!waiter) return;
      pending.delete(message.id);
      if (message.ok) waiter.resolve(message.data);
      else waiter.reject(Object.assign(new Error(message.error.message), { code: message.error.code }));
    };
    socket.onclose = () => {
      pending.forEach((w) => w.reject(new Error("closed")));
      pending.clear();
      if (!$("remote").hidden) {
        setStatus("Disconnected – retrying");
        setTimeout(() => location.reload(), 2000);
      }
    };
    return opened;
  }

  async function start() {
    try {
      await connect();
      const hello = await request("", {}, "hello");
      if (hello.authenticated) enter();
      else { $("signin").hidden = false; setStatus("Sign in"); $("password").focus(); }
    } catch (e) {
      setStatus("Disconnected – retrying");
      setTimeout(() => location.reload(), 2000);
    }
  }

  $("signin").addEventListener("submit", async (event) => {
    event.preventDefault();
    $("signin-error").textContent = "";
    try {
      if (!socket || socket.readyState !== WebSocket.OPEN) await connect();
      await request("", {}, "auth", { password: $("password").value });
      $("password").value = "";
      enter();
    } catch (e) {
      $("signin-error").textContent = e.message || "Sign-in failed";
    }
  });
  $("play").addEventListener("click", () => request("transport.start").then(refresh).catch(() => {}));
  $("stop").addEventListener("click", () => request("transport.stop").then(refresh).catch(() => {}));
  start();
})();
