import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { LOCATION_TEXTS } from './attendanceGeo';
import { AttendancePhotoGeoSettingsCard, readAttendanceGeofenceForm, readAttendancePhotoGeoForm } from './AttendancePhotoGeoSettingsCard';
import { setGeolocationSourceForTests, type GeolocationSource, type PositionErrorLike, type PositionLike } from './clientGeo';

const source = (answer: (ok: (p: PositionLike) => void, fail: (e: PositionErrorLike) => void) => void): GeolocationSource => ({
  getCurrentPosition: (ok, fail) => answer(ok, fail),
  watchPosition: () => 1,
  clearWatch: () => undefined,
});

const field = (label: string) => (screen.getByLabelText(label) as HTMLInputElement).value;
const fenceShown = () => ({ latitude: field('Latitude'), longitude: field('Longitude'), radius: field('Radius (meters)') });

function Harness() {
  const [photoGeo, setPhotoGeo] = useState(readAttendancePhotoGeoForm({}));
  const [fence, setFence] = useState(readAttendanceGeofenceForm({}));
  return <AttendancePhotoGeoSettingsCard photoGeo={photoGeo} geofence={fence} onPhotoGeoChange={setPhotoGeo} onGeofenceChange={setFence} />;
}

afterEach(() => setGeolocationSourceForTests(null));

describe('the photo attendance settings', () => {
  it('shows the fence once the mode is on and takes the pin from where the owner stands', async () => {
    setGeolocationSourceForTests(source((ok) => ok({ coords: { latitude: 26.91241234, longitude: 75.78731234, accuracy: 8 } })));
    render(<Harness />);
    expect(screen.queryByText('Geofence (optional)')).toBeNull();
    fireEvent.click(screen.getByRole('switch', { name: 'Enable Photo + GPS mode' }));
    expect(screen.getByText('Geofence (optional)')).toBeTruthy();
    expect(fenceShown()).toEqual({ latitude: '0', longitude: '0', radius: '200' });
    expect(screen.getByRole('switch', { name: 'Require location inside geofence' }).getAttribute('aria-checked')).toBe('false');
    fireEvent.click(screen.getByRole('button', { name: 'Use current location' }));
    await waitFor(() => expect(fenceShown()).toMatchObject({ latitude: '26.912412', longitude: '75.787312' }));
    fireEvent.change(screen.getByLabelText('Radius (meters)'), { target: { value: '9000' } });
    fireEvent.blur(screen.getByLabelText('Radius (meters)'));
    expect(field('Radius (meters)')).toBe('5000');
  });

  it('says why the position could not be read', async () => {
    setGeolocationSourceForTests(source((_ok, fail) => fail({ code: 1 })));
    render(<Harness />);
    fireEvent.click(screen.getByRole('switch', { name: 'Enable Photo + GPS mode' }));
    fireEvent.click(screen.getByRole('button', { name: 'Use current location' }));
    expect((await screen.findByRole('alert')).textContent).toBe(LOCATION_TEXTS.denied);
    expect(fenceShown()).toMatchObject({ latitude: '0', longitude: '0' });
  });
});
