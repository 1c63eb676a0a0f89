/* eslint-disable no-var */
// The shell bridge, installed at document start in the top frame of the shell's own pages and
// of the vendor's granted pages, before any page script runs.
// The shell wraps this function as "(function ...)(config)"; config holds the global names,
// the script-message handler's name and the shell's key. Each document's bridge makes a nonce
// of its own and opens the document's channel with it and the key, before any page script runs;
// the shell takes one opening per document, so every later message must carry that nonce. Key
// and nonce live only in this closure: every function used on the way to the handler is taken
// here, before the page can replace it, and the messages have no prototype, so neither a
// replaced built-in nor an inherited setter or "toJSON" sees them.
function installKalvendrixBridge(config) {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers[config.handler];
  if (!handler) return;

  var post = handler.postMessage.bind(handler);
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var toText = String;
  var createBare = Object.create;
  var freeze = Object.freeze;
  var defineProperty = Object.defineProperty;
  var isView = ArrayBuffer.isView;
  var Bytes = Uint8Array;
  var fromCharCode = String.fromCharCode;
  var toBase64 = btoa;
  var uncurry = Function.prototype.bind.bind(Function.prototype.call);
  var then = uncurry(Promise.prototype.then);
  var subarray = uncurry(Uint8Array.prototype.subarray);
  var applyTo = uncurry(Function.prototype.apply);
  var reject = Promise.reject.bind(Promise);
  var objectToString = uncurry(Object.prototype.toString);
  var ownKeys = Object.keys;
  var LONG_TEXT = 65536;
  var push = uncurry(Array.prototype.push);
  var randomValues = crypto.getRandomValues.bind(crypto);
  var hex = uncurry(Number.prototype.toString);
  // On the shell's own pages long texts are uploaded as request bodies over the page scheme:
  // the window then receives bytes, not a script value it must build on its own thread.
  var here = window.location;
  var uploadTo = config.uploadUrl && here && here.origin === config.localOrigin && typeof window.fetch === 'function'
    ? config.uploadUrl : null;
  var upload = uploadTo !== null ? window.fetch.bind(window) : null;
  var encodeQuery = encodeURIComponent;
  var catchOf = uncurry(Promise.prototype.catch);
  var uploads = 0;

  var nonce = '';
  var random = randomValues(new Bytes(16));
  for (var r = 0; r < random.length; r++) nonce += (random[r] < 16 ? '0' : '') + hex(random[r], 16);
  var opening = createBare(null);
  opening.open = config.nonce;
  opening.nonce = nonce;
  post(stringify(opening));
  var isArrayBuffer = function (value) {
    return value !== null && typeof value === 'object' && objectToString(value) === '[object ArrayBuffer]';
  };

  function bytesToBase64(bytes) {
    var binary = '';
    var chunk = 0x8000;
    for (var i = 0; i < bytes.length; i += chunk) {
      binary += applyTo(fromCharCode, null, subarray(bytes, i, i + chunk));
    }
    return toBase64(binary);
  }

  function invoke(cmd, args) {
    var message = createBare(null);
    message.cmd = toText(cmd);
    message.nonce = nonce;
    if (isArrayBuffer(args)) {
      message.bytes = bytesToBase64(new Bytes(args));
    } else if (isView(args)) {
      message.bytes = bytesToBase64(new Bytes(args.buffer, args.byteOffset, args.byteLength));
    } else {
      message.args = args === undefined || args === null ? {} : args;
    }
    // Long text arguments (a snapshot of many megabytes as Base64) travel beside the message
    // text as strings of their own, so they are never quoted into the text and parsed out of
    // it again. The text names, in order, the argument each of them is.
    var attachments = null;
    if (message.args !== null && typeof message.args === 'object' && !isView(message.args) && !isArrayBuffer(message.args)) {
      var keys = ownKeys(message.args);
      for (var k = 0; k < keys.length; k++) {
        var value = message.args[keys[k]];
        if (typeof value === 'string' && value.length >= LONG_TEXT) {
          if (attachments === null) {
            attachments = [];
            var rest = createBare(null);
            for (var c = 0; c < keys.length; c++) rest[keys[c]] = message.args[keys[c]];
            message.attached = [];
            message.args = rest;
          }
          push(message.attached, keys[k]);
          push(attachments, value);
          delete message.args[keys[k]];
        }
      }
    }
    // On the shell's own pages the message names its uploads instead; the shell holds it, and
    // every call after it, until they have arrived, so calls keep their order across both ways.
    var tickets = null;
    if (attachments !== null && upload !== null) {
      tickets = [];
      for (var u = 0; u < attachments.length; u++) push(tickets, toText(++uploads));
      message.uploads = tickets;
    }
    var text;
    try {
      text = stringify(message);
    } catch (e) {
      return reject('Command arguments could not be sent: ' + toText(e && e.message ? e.message : e));
    }
    var sent = text;
    if (tickets !== null) {
      var answered = post(text);
      for (var b = 0; b < attachments.length; b++) {
        // An upload that never arrives fails the call when the shell stops waiting for it.
        catchOf(upload(uploadTo + '?nonce=' + encodeQuery(nonce) + '&ticket=' + encodeQuery(tickets[b]), {
          method: 'POST', body: attachments[b], cache: 'no-store', credentials: 'omit',
        }), function () {});
      }
      return then(answered, settle);
    }
    if (attachments !== null) {
      sent = [text];
      for (var a = 0; a < attachments.length; a++) push(sent, attachments[a]);
    }
    return then(post(sent), settle);
  }

  function settle(reply) {
    var answer = parse(reply);
    if (answer.ok) return answer.value;
    // Failures reach the page as the shell's plain text.
    throw answer.error;
  }

  function pluginCall(plugin, command) {
    return function (args) {
      return invoke('plugin:' + plugin + '|' + command, args || {});
    };
  }

  var bridge = freeze({
    invoke: invoke,
    core: freeze({ invoke: invoke }),
    app: freeze({ getVersion: pluginCall('app', 'version'), getName: pluginCall('app', 'name') }),
    process: freeze({
      exit: function (code) { return invoke('plugin:process|exit', { code: code || 0 }); },
      relaunch: pluginCall('process', 'restart'),
    }),
  });

  for (var i = 0; i < config.globalNames.length; i++) {
    defineProperty(window, config.globalNames[i], {
      value: bridge,
      writable: false,
      configurable: false,
      enumerable: false,
    });
  }
}
