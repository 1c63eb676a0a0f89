/**
 * What the floating panels need from a browser that jsdom leaves out. Tests of
 * components that open a pop-over import this first.
 */
class NoopResizeObserver {
  observe() {}
  unobserve() {}
  disconnect() {}
}

const g = globalThis as unknown as Record<string, unknown>;
if (g.ResizeObserver === undefined) g.ResizeObserver = NoopResizeObserver;
if (typeof Element !== 'undefined') {
  const proto = Element.prototype as unknown as Record<string, unknown>;
  proto.scrollIntoView ??= function scrollIntoView() {};
  proto.hasPointerCapture ??= () => false;
  proto.releasePointerCapture ??= () => {};
}
