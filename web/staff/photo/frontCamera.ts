/**
 * The front camera through one small wrapper, so tests can stand a fixed stream behind it the way
 * the position has its source; the page itself only ever asks the browser.
 */

export const CAMERA_OPEN_FAILURE = 'Could not open the front camera. Allow camera access and try again.';

/** What the dialog needs of a stream: its tracks, to stop them when it closes. */
export interface CameraStream {
  getTracks(): { stop(): void }[];
}

export type CameraSource = () => Promise<CameraStream>;

let override: CameraSource | null = null;

export function setCameraSourceForTests(source: CameraSource | null): void {
  override = source;
}

/** Facing the user, ideally 640 × 480, never the microphone. Any failure reads as the camera's text. */
export async function openFrontCamera(): Promise<CameraStream> {
  try {
    if (override) return await override();
    if (typeof navigator === 'undefined' || !navigator.mediaDevices?.getUserMedia) throw new Error('no camera');
    return await navigator.mediaDevices.getUserMedia({
      video: { facingMode: 'user', width: { ideal: 640 }, height: { ideal: 480 } },
      audio: false,
    });
  } catch {
    throw new Error(CAMERA_OPEN_FAILURE);
  }
}

export function stopCamera(stream: CameraStream | null): void {
  for (const track of stream?.getTracks() ?? []) track.stop();
}
