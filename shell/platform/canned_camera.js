/* eslint-disable no-var */
// Test builds only: a camera with one fixed picture, so the photo punch can be proven without a
// real camera. The shell installs it at document start on its own pages when the test run asks
// for it (KX_TEST_CAMERA=canned); the browser suite installs the same file. A video request is
// answered with a canvas stream of the picture; anything else goes to the browser as before.
(function () {
  // On the interface rather than on navigator.mediaDevices, which a document may not have made
  // yet when this runs at its start.
  var proto = window.MediaDevices && window.MediaDevices.prototype;
  if (!proto || typeof proto.getUserMedia !== 'function') return;
  var original = proto.getUserMedia;
  var WIDTH = 1280;
  var HEIGHT = 960;
  function paint(context) {
    context.fillStyle = '#7f9bb8';
    context.fillRect(0, 0, WIDTH, HEIGHT);
    context.fillStyle = '#2f3e4e';
    context.beginPath();
    context.ellipse(WIDTH / 2, HEIGHT, 380, 300, 0, Math.PI, 2 * Math.PI);
    context.fill();
    context.fillStyle = '#d9a77c';
    context.beginPath();
    context.arc(WIDTH / 2, HEIGHT * 0.42, 170, 0, 2 * Math.PI);
    context.fill();
    context.fillStyle = '#ffffff';
    context.font = 'bold 48px sans-serif';
    context.fillText('TEST CAMERA', 40, 80);
  }
  proto.getUserMedia = function (constraints) {
    if (!constraints || !constraints.video) return original.call(this, constraints);
    var canvas = document.createElement('canvas');
    canvas.width = WIDTH;
    canvas.height = HEIGHT;
    var context = canvas.getContext('2d');
    paint(context);
    var stream = canvas.captureStream(10);
    // A canvas stream carries a frame only when the canvas is drawn: draw the same picture on.
    var timer = setInterval(function () {
      paint(context);
    }, 100);
    stream.getTracks().forEach(function (track) {
      var stop = track.stop.bind(track);
      track.stop = function () {
        clearInterval(timer);
        stop();
      };
    });
    return Promise.resolve(stream);
  };
})
