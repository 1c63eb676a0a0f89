/* eslint-disable no-var */
// The shell bridge, installed at document start in the top frame of every page.
// The shell wraps this function as "(function ...)(config)"; config holds the global names,
// the script-message handler's name and the nonce that proves a message came from here.
function installKalvendrixBridge(config) {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers[config.handler];
  if (!handler) return;

  function bytesToBase64(bytes) {
    var binary = '';
    var chunk = 0x8000;
    for (var i = 0; i < bytes.length; i += chunk) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + chunk));
    }
    return btoa(binary);
  }

  function invoke(cmd, args) {
    var message = { cmd: String(cmd), nonce: config.nonce };
    if (args instanceof ArrayBuffer) {
      message.bytes = bytesToBase64(new Uint8Array(args));
    } else if (ArrayBuffer.isView(args)) {
      message.bytes = bytesToBase64(new Uint8Array(args.buffer, args.byteOffset, args.byteLength));
    } else {
      message.args = args === undefined || args === null ? {} : args;
    }
    var text;
    try {
      text = JSON.stringify(message);
    } catch (e) {
      return Promise.reject('Command arguments could not be sent: ' + String(e && e.message ? e.message : e));
    }
    return handler.postMessage(text).then(function (reply) {
      var answer = JSON.parse(reply);
      if (answer.ok) return answer.value;
      // Failures reach the page as the shell's plain text.
      throw answer.error;
    });
  }

  function pluginCall(plugin, command) {
    return function (args) {
      return invoke('plugin:' + plugin + '|' + command, args || {});
    };
  }

  var bridge = Object.freeze({
    invoke: invoke,
    core: Object.freeze({ invoke: invoke }),
    app: Object.freeze({ getVersion: pluginCall('app', 'version'), getName: pluginCall('app', 'name') }),
    process: Object.freeze({
      exit: function (code) { return invoke('plugin:process|exit', { code: code || 0 }); },
      relaunch: pluginCall('process', 'restart'),
    }),
  });

  for (var i = 0; i < config.globalNames.length; i++) {
    Object.defineProperty(window, config.globalNames[i], {
      value: bridge,
      writable: false,
      configurable: false,
      enumerable: false,
    });
  }
}
